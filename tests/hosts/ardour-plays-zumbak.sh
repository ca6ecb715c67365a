#!/usr/bin/env bash
# Checks that Ardour 7 (Debian's `ardour` package) loads the installed
# ~/.vst3/Zumbak.vst3, lists and loads its factory presets and plays it:
# headless, through Ardour's Lua session tool on its dummy audio backend
# (ardour_plays_zumbak.lua says what it does). Install the plug-in and its
# presets first (tools/quickstart.sh). Exits 0 when Ardour heard the preset's
# pattern and the notes, 1 when it did not, 77 when Ardour, the bundle or
# the presets are missing.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bundle="$HOME/.vst3/Zumbak.vst3"
ardour_lib=/usr/lib/ardour7

if ! command -v ardour7-lua >/dev/null 2>&1; then
  echo "Ardour 7 is not installed (apt-get install ardour)"
  exit 77
fi
if [ ! -d "$bundle" ]; then
  echo "No $bundle: install the plug-in first (tools/quickstart.sh)"
  exit 77
fi
if ! ls "$HOME/.vst3/presets/Zumbak/Zumbak/"*.vstpreset >/dev/null 2>&1; then
  echo "No presets in $HOME/.vst3/presets/Zumbak/Zumbak: install them first (tools/quickstart.sh)"
  exit 77
fi

# Ardour's session tool lists only plug-ins its scanner has indexed; index
# the bundle as it stands now. Ardour trusts the index only when it is newer
# than the module by the clock's whole seconds, so a bundle installed a moment
# ago is given one.
sleep 1
LD_LIBRARY_PATH="$ardour_lib" "$ardour_lib/ardour-vst3-scanner" -q -f "$bundle"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
log="$work/ardour.log"
status=0
ZUMBAK_ARDOUR_SESSION="$work/session" timeout 180 ardour7-lua "$here/ardour_plays_zumbak.lua" \
  >"$log" 2>&1 || status=$?
grep -E '^(Track|Presets|Preset|Rolled|FAIL|PASS)' "$log" || true
if [ "$status" -ne 0 ] || ! tail -n 5 "$log" | grep -qx PASS; then
  echo "Ardour did not play Zumbak (exit status $status); its log:"
  cat "$log"
  exit 1
fi
