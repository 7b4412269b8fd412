#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End-to-end test of the installed psxpad running natively on Wayland, in weston nested in a
# private Xvfb screen, against psxpad-sim: both windows appear where the compositor puts them,
# the port list offers the simulator, Kapcsolat connects, the monitor window shows the answer
# with every shape's colour checked and follows a pressed button, and Kilép ends with exit 0.
#   run_e2e_wayland.sh BUILD_DIR ARTIFACT_DIR
# Exit 0 pass, 1 fail, 77 skip (a tool is missing; with CI set that is a failure instead).
#
# wait_until runs its eval strings later, when they expand.
# shellcheck disable=SC2016
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=monitor_window.sh
source "$here/monitor_window.sh" "$@" || exit 1
# shellcheck source-path=SCRIPTDIR source=wayland_session.sh
source "$here/wayland_session.sh" || exit 1

require_session_tools
[[ -z $(wayland_missing_tools) ]] || skip_or_fail "weston is missing (install weston)" scripts/packages.txt
e2e_begin psxpad-e2e-wayland 100

install_build
sim_exe=$work/prefix/bin/psxpad-sim
[[ -x $sim_exe ]] || fail "the install has no bin/psxpad-sim"

start_screen
step "starting weston in the X screen"
session_start_weston || fail "cannot start weston"
echo "  WAYLAND_DISPLAY $WAYLAND_DISPLAY"

data3=149 # Select, right stick, up, left
data4=42  # R2, R1, circle
step "starting psxpad-sim with buttons $data3,$data4"
start_device "$sim_exe" --report "115,90,$data3,$data4,128,128,128,128"

step "starting psxpad on Wayland, without an X display"
park_pointer
session_start_wayland_app "$app_exe"
wayland_connect_through_list
read -r _ _ monitor_w monitor_h <<< "${form2_box[TForm2]}"
screen_window monitor 15 "$monitor_w" "$monitor_h" || fail "the monitor window did not appear; see monitor.png"
monitor_x=$found_x monitor_y=$found_y
echo "  monitor window's client area at $monitor_x,$monitor_y"
port_opened_by_app 5

step "checking the shapes for the simulator's report"
expect_buttons "$data3" "$data4"
screen_until answer 3 shapes_match || fail "the monitor window does not show the answer; see answer.png"

step "pressing cross in the simulator"
sim_keys x
wait_until 5 file_has_line "$work/sim.out" "^report 115,90,$data3,$((data4 | 64))," ||
    fail "the simulator did not take the key; see sim.out"
expect_buttons "$data3" $((data4 | 64))
screen_until pressed 3 shapes_match || fail "the pressed button did not show; see pressed.png"

step "pressing Kilép and confirming"
# The box is a window of its own that the compositor places anywhere, over the monitor window
# too: it is there once the screen changes beyond the button and the indicator, which the
# stopped timer no longer paints.
read -r exit_x exit_y <<< "$(box_centre "${form2_box[Button1]}")"
xdotool mousemove $((monitor_x + exit_x)) $((monitor_y + exit_y))
sleep 0.3
screenshot_root "$work/before-exit.png"
xdotool click 1
# Left out of the comparison: the button and the pointer's arrow on it, and the indicator.
read -r left top width height <<< "${form2_box[Button1]}"
exit_area="$((monitor_x + left - 5)),$((monitor_y + top - 5)),$((width + 35)),$((height + 35))"
read -r left top width height <<< "${shape_box[Shape16]}"
wait_until 10 screen_changed "$work/before-exit.png" 1000 "$exit_area" \
    "$((monitor_x + left)),$((monitor_y + top)),$width,$height" ||
    fail "Kilép showed no information box; see changed.png"
# The compositor gives the box the keyboard a moment after it is drawn; on a busy machine a
# Return sent in between goes to the monitor window, which the box blocks. The key is sent again
# while psxpad runs, so the limit below still judges how soon psxpad ends once the box has it.
confirm_box() {
    kill -0 "$app_pid" 2> /dev/null || return 0
    xdotool key Return
    sleep 0.5
    ! kill -0 "$app_pid" 2> /dev/null
}
wait_until 5 confirm_box || true
app_ends_cleanly 5 "the information box was confirmed; see changed.png"
port_closed_by_app 5
[[ ! -s $work/psxpad.err ]] || fail "psxpad wrote to stderr: $(head -c 500 "$work/psxpad.err")"

step "passed"
result=0
