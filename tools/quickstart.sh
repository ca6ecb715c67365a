#!/usr/bin/env bash
# Installs what is missing, builds in Release, installs the plug-ins for the
# current user and renders the demo pattern to zumbak-demo.wav.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh

need_packages "${BUILD_PACKAGES[@]}"

cmake --preset release -DZUMBAK_TESTS=OFF -DZUMBAK_BENCH=OFF -DZUMBAK_WERROR=OFF
cmake --build --preset release

# The per-user install of the same install rules as the system's
# (cmake/Install.cmake): the CLAP and its panel program in ~/.clap (hosts
# scan only *.clap), the VST3 bundle in ~/.vst3, and the factory presets as
# VST3 preset files where VST3 hosts look: ~/.vst3/presets/<vendor>/<name>/.
presets="$HOME/.vst3/presets/Zumbak/Zumbak"
if ! mkdir -p "$presets" 2>/dev/null || [ ! -w "$presets" ]; then
  echo "Cannot write the VST3 presets to $presets: the folder cannot be made or written" >&2
  exit 1
fi
# What an earlier install left goes first: a bundle or an extensions folder
# whole, so that none of its files outlives it, and each binary so that the
# new one is a new file, never written over one a running host has mapped.
rm -rf "$HOME/.clap/Zumbak.clap" "$HOME/.clap/zumbak-panel" "$HOME/.clap/zumbak-panel-extensions" \
  "$HOME/.vst3/Zumbak.vst3"
cmake --install build/release --component user --prefix "$HOME" >/dev/null
echo "Installed $HOME/.clap/Zumbak.clap and its panel program $HOME/.clap/zumbak-panel"
echo "Installed $HOME/.vst3/Zumbak.vst3"
echo "Installed $(ls build/release/vst3-presets/*.vstpreset | wc -l) VST3 presets in $presets"
if [ -x build/release/zumbak-render ]; then
  build/release/zumbak-render --bars 4 zumbak-demo.wav
  echo "Rendered the demo pattern to zumbak-demo.wav"
fi
