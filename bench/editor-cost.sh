#!/usr/bin/env bash
# What the open editor costs (not run by CI). Under its own Xvfb, the GTK 2
# CLAP test host (audio on its own thread at 48 kHz; the editor pumped by a
# timer at the period the plug-in asks for and, as Carla does, by the
# descriptors it registers) opens Zumbak.clap's editor, and this script
# measures, each window $seconds long:
#   - the CPU (% of one core) of the host and of every process below it (the
#     panel program and WebKit's processes), each and all together, and each
#     one's memory as PSS (smaps_rollup), all together too: with the editor
#     closed, open and idle, playing (the panel's START button, 120 BPM),
#     and hidden by the host (gui.hide);
#   - the time from opening to the first drawn panel, and how long the
#     host's hide and destroy calls take;
#   - $rounds closings and openings in one host: drawn and closing times,
#     the host's PSS and open descriptors before and after, and every
#     process or zombie left below it;
#   - $instances instances in one host with their editors open: the time
#     until all are drawn, CPU and PSS idle, and the closing time;
#   - late audio blocks in 20 fresh hosts that open and close the editor
#     once each, and in 20 that do not (skipped with --no-late).
# Each figure comes with the load average, since the machine may be shared.
#
#   bash bench/editor-cost.sh [options] [build dir, default build/release]
#     --display :N     the Xvfb display to start (default :77)
#     --module PATH    the CLAP file to measure (default: the build's)
#     --seconds S      each window (default 30, or $ZUMBAK_COST_SECONDS)
#     --rounds R       closings and openings in one host (default 50)
#     --instances N    instances in one host (default 8)
#     --no-late        skip the late-block hosts
set -euo pipefail
cd "$(dirname "$0")/.."
display=:77
module=
seconds=${ZUMBAK_COST_SECONDS:-30}
rounds=50
instances=8
late=yes
build=build/release
while [ $# -gt 0 ]; do
  case $1 in
    --display) display=$2; shift 2 ;;
    --module) module=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --instances) instances=$2; shift 2 ;;
    --no-late) late=no; shift ;;
    *) build=$1; shift ;;
  esac
done
host_program="$build/tests/editor_e2e/zumbak_gtk2_clap_host"
[ -x "$host_program" ] || { echo "build $host_program first"; exit 1; }
host_options=(--audio --watch-fds)
[ -n "$module" ] && host_options+=(--module "$module")

work=$(mktemp -d)
Xvfb "$display" -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
host=
cleanup() {
  [ -n "$host" ] && kill "$host" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
sleep 1
hz=$(getconf CLK_TCK)
echo "module: ${module:-$build/Zumbak.clap}; display $display; $seconds s windows"

# A host reading commands from a FIFO, writing its lines to a file.
start_host() {
  rm -f "$work/in" "$work/out"
  mkfifo "$work/in"
  "$host_program" "${host_options[@]}" "$@" <"$work/in" >"$work/out" 2>/dev/null &
  host=$!
  exec 3>"$work/in"
}
say() { echo "$1" >&3; }
count_of() { local n; n=$(grep -ac "^$1" "$work/out" 2>/dev/null) || true; echo "${n:-0}"; }
wait_for() {  # the $2-th line (default: the first) starting with $1, at most 60 s; prints it
  local nth=${2:-1}
  for _ in $(seq 600); do
    if [ "$(count_of "$1")" -ge "$nth" ]; then
      grep -a "^$1" "$work/out" | sed -n "${nth}p"; return
    fi
    sleep 0.1
  done
  echo "timed out waiting for '$1' #$nth" >&2; return 1
}

load() { cut -d' ' -f1-3 /proc/loadavg; }
descendants() {  # every process below $1
  local kids
  kids=$(ps -o pid= --ppid "$1" 2>/dev/null || true)
  for k in $kids; do echo "$k"; descendants "$k"; done
}
ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
pss_kb() { awk '/^Pss:/ {print $2}' "/proc/$1/smaps_rollup" 2>/dev/null || echo 0; }
fds() { ls "/proc/$1/fd" 2>/dev/null | wc -l; }
name() { cat "/proc/$1/comm" 2>/dev/null || echo gone; }
mb() { echo "scale=1; $1 / 1024" | bc; }

# CPU (% of one core) of the host and every process below it over
# $seconds, and each one's PSS at the end.
measure() {
  local label=$1 pids before=() after=() load_before
  pids="$host $(descendants "$host")"
  load_before=$(load)
  for p in $pids; do before+=("$(ticks "$p")"); done
  sleep "$seconds"
  for p in $pids; do after+=("$(ticks "$p")"); done
  local i=0 total=0 total_pss=0 panel_pss=0
  for p in $pids; do
    local used=$(( ${after[$i]} - ${before[$i]} )) pss
    pss=$(pss_kb "$p")
    total=$(( total + used ))
    total_pss=$(( total_pss + pss ))
    [ "$p" != "$host" ] && panel_pss=$(( panel_pss + pss ))
    printf '  %-9s %-18s %6.2f %% CPU  %7s MB PSS\n' "$label" "$(name "$p")" \
      "$(echo "scale=2; 100 * $used / ($hz * $seconds)" | bc)" "$(mb "$pss")"
    i=$((i + 1))
  done
  printf '  %-9s %-18s %6.2f %% CPU  %7s MB PSS (panel processes %s MB)  load %s -> %s\n' \
    "$label" "ALL" "$(echo "scale=2; 100 * $total / ($hz * $seconds)" | bc)" "$(mb "$total_pss")" \
    "$(mb "$panel_pss")" "$load_before" "$(load)"
}

click_start() {  # the panel's START / STOP button at the default 960 x 540
  xdotool mousemove --window "$(wait_for window | cut -d' ' -f2)" 196 497 click 1
}

echo "== One host, one editor"
start_host --closed
wait_for window >/dev/null
sleep 2
measure closed
say open
wait_for drawn | sed "s/^drawn /  open to first drawn panel (cold): /; s/\$/ ms  load $(load)/"
sleep 2
measure idle
click_start
sleep 1
measure playing
click_start
say hide; wait_for hidden >/dev/null
sleep 1
measure hidden
say show; wait_for shown >/dev/null
sleep 1
say close
wait_for closed | sed "s/^closed /  closing (hide + destroy): /; s/\$/ ms/"

echo "== $rounds closings and openings in that host"
sleep 1
pss_before=$(pss_kb "$host"); fds_before=$(fds "$host")
drawn_times=(); close_times=()
for round in $(seq "$rounds"); do
  say open; drawn_times+=("$(wait_for drawn $((round + 1)) | cut -d' ' -f2)")
  say close; close_times+=("$(wait_for closed $((round + 1)) | cut -d' ' -f2)")
done
sleep 2
echo "  open to first drawn panel (warm), ms: ${drawn_times[*]}"
echo "  closing, ms: ${close_times[*]}"
echo "  host PSS closed: $(mb "$pss_before") MB before, $(mb "$(pss_kb "$host")") MB after"
echo "  host descriptors closed: $fds_before before, $(fds "$host") after"
left=$(descendants "$host" | while read -r p; do
  echo "$(name "$p")($(awk '{print $3}' "/proc/$p/stat" 2>/dev/null))"; done | tr '\n' ' ')
echo "  processes left below the host (state): ${left:-none}  load $(load)"
say quit; wait "$host" || true; host=

echo "== $instances instances in one host"
start_host --closed --instances "$instances"
wait_for window "$instances" >/dev/null
sleep 2
measure closed
say open
wait_for drawn "$instances" | sed "s/^drawn /  open to all $instances drawn: /; s/\$/ ms  load $(load)/"
sleep 2
measure idle
say close
wait_for closed | sed "s/^closed /  closing all (hide + destroy): /; s/\$/ ms/"
say quit; wait "$host" || true; host=

[ "$late" = yes ] || exit 0
# Each fresh host plays for the same time; with "open" it opens the editor,
# waits for the panel, and closes it again.
late_blocks() {
  local opening=$1 late_total=0 blocks_total=0 line
  for round in $(seq 20); do
    start_host --closed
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
  done
  echo "  all: $late_total late of $blocks_total  load $(load)"
}
echo "== Late audio blocks (256 frames at 48 kHz) in 20 fresh hosts, one opening each"
late_blocks open
echo "== The same 20 fresh hosts' audio without opening the editor (the machine's own lateness)"
late_blocks closed
