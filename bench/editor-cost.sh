#!/usr/bin/env bash
# What the open editor costs (not run by CI). Under its own Xvfb, the GTK 2
# CLAP test host (pumping the editor every 16 ms, audio on its own thread at
# 48 kHz) opens Zumbak.clap's editor and this script measures, 30 s each
# (ZUMBAK_COST_SECONDS changes that), with the transport stopped and then
# playing (the panel's START button): the CPU of the host, of the panel
# program and of WebKit's processes, from /proc/<pid>/stat, and each one's
# resident memory. Then: the host's memory with the editor closed and open,
# the time from opening to the first drawn panel, 20 closings and openings in
# one host (host memory, processes left behind), and late audio blocks in 20
# fresh hosts that open and close the editor once each.
#
#   bash bench/editor-cost.sh [build dir, default build/release]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
host_program="$build/tests/editor_e2e/zumbak_gtk2_clap_host"
seconds=${ZUMBAK_COST_SECONDS:-30}
[ -x "$host_program" ] || { echo "build $host_program first"; exit 1; }

work=$(mktemp -d)
Xvfb :77 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=:77
host=
cleanup() {
  [ -n "$host" ] && kill "$host" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
sleep 1
hz=$(getconf CLK_TCK)

# A host reading commands from a FIFO, writing its lines to a file.
start_host() {
  rm -f "$work/in" "$work/out"
  mkfifo "$work/in"
  "$host_program" "$@" <"$work/in" >"$work/out" 2>/dev/null &
  host=$!
  exec 3>"$work/in"
}
say() { echo "$1" >&3; }
wait_for() {  # the $2-th line (default: the first) starting with $1, at most 60 s; prints it
  local nth=${2:-1}
  for _ in $(seq 600); do
    if [ "$(grep -ac "^$1" "$work/out" 2>/dev/null)" -ge "$nth" ]; then
      grep -a "^$1" "$work/out" | sed -n "${nth}p"; return
    fi
    sleep 0.1
  done
  echo "timed out waiting for '$1' #$nth" >&2; return 1
}

descendants() {  # every process below $1
  local kids
  kids=$(ps -o pid= --ppid "$1" 2>/dev/null || true)
  for k in $kids; do echo "$k"; descendants "$k"; done
}
ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
rss_mb() { awk '/VmRSS/ {printf "%.0f", $2 / 1024}' "/proc/$1/status" 2>/dev/null || echo 0; }
name() { cat "/proc/$1/comm" 2>/dev/null || echo gone; }

# CPU (% of one core) and memory of the host, the panel program and WebKit's
# processes over $seconds.
measure() {
  local label=$1 pids before=() after=()
  pids="$host $(descendants "$host")"
  for p in $pids; do before+=("$(ticks "$p")"); done
  sleep "$seconds"
  for p in $pids; do after+=("$(ticks "$p")"); done
  local i=0 total=0
  for p in $pids; do
    local used=$(( ${after[$i]} - ${before[$i]} ))
    total=$(( total + used ))
    printf '  %-8s %-18s %6.2f %% CPU  %5s MB\n' "$label" "$(name "$p")" \
      "$(echo "scale=2; 100 * $used / ($hz * $seconds)" | bc)" "$(rss_mb "$p")"
    i=$((i + 1))
  done
  printf '  %-8s %-18s %6.2f %% CPU\n' "$label" "all together" \
    "$(echo "scale=2; 100 * $total / ($hz * $seconds)" | bc)"
}

echo "== One host, editor open ($seconds s each)"
start_host --closed --audio
wait_for window >/dev/null
sleep 2
closed_rss=$(rss_mb "$host")
say open
wait_for drawn | sed 's/^/  open to first drawn panel (cold): /; s/$/ ms/'
sleep 2
open_rss=$(rss_mb "$host")
measure stopped
# The panel's START / STOP button at the default 960 x 540.
xdotool mousemove --window "$(wait_for window | cut -d' ' -f2)" 196 497 click 1
sleep 1
measure playing
xdotool mousemove --window "$(wait_for window | cut -d' ' -f2)" 196 497 click 1
echo "  host memory: closed $closed_rss MB, open $open_rss MB"

echo "== 20 closings and openings in that host"
drawn_times=()
for round in $(seq 20); do
  say close; wait_for closed "$round" >/dev/null
  say open; drawn_times+=("$(wait_for drawn $((round + 1)) | cut -d' ' -f2)")
done
say close; wait_for closed 21 >/dev/null
sleep 1
echo "  open to first drawn panel (warm), ms: ${drawn_times[*]}"
echo "  host memory after 20 rounds, closed: $(rss_mb "$host") MB"
left=$(descendants "$host" | while read -r p; do name "$p"; done | tr '\n' ' ')
echo "  processes left below the host: ${left:-none}"
say quit; wait "$host" || true; host=

# Each fresh host plays for the same time; with "open" it opens the editor,
# waits for the panel, and closes it again.
late_blocks() {
  local opening=$1 late_total=0 blocks_total=0 line
  for round in $(seq 20); do
    start_host --closed --audio
    wait_for window >/dev/null
    sleep 0.5
    if [ "$opening" = open ]; then
      say open; wait_for drawn >/dev/null; sleep 0.5; say close; wait_for closed >/dev/null
    else
      sleep 3.5
    fi
    say quit
    line=$(wait_for late)
    wait "$host" || true; host=
    late_total=$((late_total + $(echo "$line" | cut -d' ' -f2)))
    blocks_total=$((blocks_total + $(echo "$line" | cut -d' ' -f4)))
    echo "  host $round: $line ($(grep -a '^audio' "$work/out"))"
  done
  echo "  all: $late_total late of $blocks_total"
}
echo "== Late audio blocks (256 frames at 48 kHz) in 20 fresh hosts, one opening each"
late_blocks open
echo "== The same 20 fresh hosts' audio without opening the editor (the machine's own lateness)"
late_blocks closed
