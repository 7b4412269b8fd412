#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End-to-end test of the installed psxpad against psxpad-sim on a private Xvfb screen: connect
# through the drop-down list, check every button shape's colour on the screen, change the report,
# check the poll rate in the simulator's log, leave through Kilép.
#   run_e2e.sh BUILD_DIR ARTIFACT_DIR
# Exit 0 pass, 1 fail, 77 skip (a tool is missing; with CI set that is a failure instead).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=monitor_window.sh
source "$here/monitor_window.sh" "$@" || exit 1

require_session_tools
e2e_begin psxpad-e2e 100

# Median gap between consecutive poll times in the log, in milliseconds; ignores the first $2
# lines (those before the interval of interest).
median_gap_ms() {
    tail -n +$(($2 + 1)) "$1" | awk 'NR > 1 { print ($1 - prev) / 1000 } { prev = $1 }' |
        sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "none"; else printf "%d\n", v[int((NR + 1) / 2)] }'
}

install_build
sim_exe=$work/prefix/bin/psxpad-sim
if [[ ! -x $sim_exe ]]; then
    sim_exe=$build_dir/sim/psxpad-sim
    echo "note: the install has no bin/psxpad-sim; using $sim_exe"
    [[ -x $sim_exe ]] || fail "no psxpad-sim in the build either"
fi

start_screen

first_data3=149 # Select, right stick, up, left
first_data4=42  # R2, R1, circle
step "starting psxpad-sim with buttons $first_data3,$first_data4"
start_device "$sim_exe" --report "115,90,$first_data3,$first_data4,128,128,128,128" \
    --log "$work/polls.log"

app_arguments=(--log "$work/line.log")
start_and_connect_app
read -r _ _ form_w form_h <<< "${form2_box[TForm2]}"
[[ $monitor_w == "$form_w" && $monitor_h == "$form_h" ]] ||
    fail "monitor window client area is ${monitor_w}x$monitor_h, not ${form_w}x$form_h"
port_opened_by_app 5

step "checking the shapes for the first report"
every_shape_shows first "$first_data3" "$first_data4" 3

step "toggling every button in the simulator"
toggle_every_button 115,90 "$first_data3" "$first_data4" 2

step "checking the poll interval in the simulator's log"
sleep 1.5
polls=$(wc -l < "$work/polls.log")
((polls >= 8)) || fail "only $polls polls logged"
gap=$(median_gap_ms "$work/polls.log" 0)
echo "  $polls polls, median gap $gap ms"
if [[ $gap == none ]] || ! ((gap >= 180 && gap <= 220)); then
    fail "median poll gap $gap ms, expected 200 ± 20"
fi

step "typing 350 into SpinEdit1"
# shellcheck disable=SC2046
xdotool mousemove --window "$monitor_win" $(spin_edit_point) click 1
xdotool key ctrl+a
xdotool type --delay 50 350
sleep 0.5
before=$(wc -l < "$work/polls.log")
sleep 2.5
gap=$(median_gap_ms "$work/polls.log" "$before")
echo "  $(($(wc -l < "$work/polls.log") - before)) polls, median gap $gap ms"
if [[ $gap == none ]] || ! ((gap >= 330 && gap <= 370)); then
    fail "median poll gap $gap ms, expected 350 ± 20"
fi

leave_through_kilep 5
port_closed_by_app 5

step "checking the line log against the simulator's log"
# Every poll the simulator saw was written as one chunk of 0x31, and the answers' bytes read
# add up to eight a poll: the log holds every byte on the line, in order.
written=$(grep -c '^[0-9]* > 31$' "$work/line.log")
polls=$(wc -l < "$work/polls.log")
read_bytes=$(awk '$2 == "<" { n += NF - 2 } END { print n + 0 }' "$work/line.log")
echo "  $written polls written, $polls seen by the simulator, $read_bytes bytes read"
((written == polls)) || fail "the log has $written polls written, the simulator saw $polls"
((read_bytes >= 8 * (polls - 1) && read_bytes <= 8 * polls)) ||
    fail "the log has $read_bytes bytes read for $polls polls"
head -n 3 "$work/line.log" | grep -q "^[0-9]* = opened $sim_port\$" ||
    fail "the log does not begin with the port's opening; see line.log"
tail -n 1 "$work/line.log" | grep -q "^[0-9]* = closed $sim_port\$" ||
    fail "the log does not end with the port's closing; see line.log"
awk 'NR > 2 && $1 < prev { bad = 1 } NR > 2 { prev = $1 } END { exit bad }' "$work/line.log" ||
    fail "the log's times go backwards"

step "passed"
result=0
