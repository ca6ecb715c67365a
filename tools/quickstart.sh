#!/usr/bin/env bash
# Installs what is missing, builds in Release, installs the plug-ins for the
# current user and renders the demo pattern to zumbak-demo.wav.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh

need_packages "${BUILD_PACKAGES[@]}"

cmake --preset release -DZUMBAK_TESTS=OFF -DZUMBAK_BENCH=OFF
cmake --build --preset release

install_dir() { mkdir -p "$1" && rm -rf "$1/$(basename "$2")" && cp -r "$2" "$1/"; }
# The CLAP finds its panel program beside itself; hosts scan only *.clap.
if [ -e build/release/Zumbak.clap ]; then
  install_dir "$HOME/.clap" build/release/Zumbak.clap
  install_dir "$HOME/.clap" build/release/zumbak-panel
  echo "Installed $HOME/.clap/Zumbak.clap and its panel program $HOME/.clap/zumbak-panel"
fi
if [ -e build/release/Zumbak.vst3 ]; then
  install_dir "$HOME/.vst3" build/release/Zumbak.vst3
  echo "Installed $HOME/.vst3/Zumbak.vst3"
fi
if [ -x build/release/zumbak-render ]; then
  build/release/zumbak-render --bars 4 zumbak-demo.wav
  echo "Rendered the demo pattern to zumbak-demo.wav"
fi
