#!/usr/bin/env bash
# Installs what is missing, builds in Release, installs the plug-ins for the
# current user and renders the demo pattern to zumbak-demo.wav.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh

need_packages "${BUILD_PACKAGES[@]}"

cmake --preset release -DZUMBAK_TESTS=OFF -DZUMBAK_BENCH=OFF -DZUMBAK_WERROR=OFF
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
# The factory presets as VST3 preset files, where VST3 hosts look for a
# plug-in's presets: ~/.vst3/presets/<vendor>/<plug-in name>/.
if [ -d build/release/vst3-presets ]; then
  presets="$HOME/.vst3/presets/Zumbak/Zumbak"
  if ! mkdir -p "$presets" 2>/dev/null || [ ! -w "$presets" ]; then
    echo "Cannot write the VST3 presets to $presets: the folder cannot be made or written" >&2
    exit 1
  fi
  cp build/release/vst3-presets/*.vstpreset "$presets/"
  echo "Installed $(ls build/release/vst3-presets/*.vstpreset | wc -l) VST3 presets in $presets"
fi
if [ -x build/release/zumbak-render ]; then
  build/release/zumbak-render --bars 4 zumbak-demo.wav
  echo "Rendered the demo pattern to zumbak-demo.wav"
fi
