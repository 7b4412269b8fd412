#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The pad window of the real psxpad.exe under wine, against the Linux simulated adapter with a
# DualShock 2 whose Right button is pressed at 200, its port registered as a wine COM port: the
# pad window appears beside the monitor window, its Right gauge ends where 200 puts it, and
# Kilép exits with 0.
#   run_wine_pad.sh WINDOWS_BUILD_DIR ADAPTER_SIM_EXE ARTIFACT_DIR
# Exit 0 pass, 1 fail, 77 skip (a tool is missing; with CI set that is a failure instead).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
windows_build=${1:?Windows build folder}
adapter_sim=${2:?psxpad-adapter-sim}
# shellcheck source-path=SCRIPTDIR source=../e2e/monitor_window.sh
source "$here/../e2e/monitor_window.sh" "$windows_build" "${3:?artifact folder}" || exit 1
# shellcheck source-path=SCRIPTDIR source=wine_session.sh
source "$here/wine_session.sh" || exit 1
# shellcheck source-path=SCRIPTDIR source=wine_steps.sh
source "$here/wine_steps.sh" || exit 1
# shellcheck source-path=SCRIPTDIR source=../e2e/pad_window.sh
source "$here/../e2e/pad_window.sh" || exit 1

require_wine_programs "$adapter_sim" "build the Linux tree with the AVR toolchain"
wine_e2e_begin psxpad-wine-pad 240
# Room for both windows side by side.
SCREEN_WIDTH=1920
SCREEN_HEIGHT=1080
port_name=COM7

step "starting Xvfb and a fresh wine machine"
wine_session_start "$work" || fail "cannot start the wine session"

step "starting psxpad-adapter-sim with Right pressed at 200"
start_device_as_com "$port_name" "$adapter_sim" --folder "$work/ports" --name psxpad-wine-pad \
    --pad dualshock2 --pressure right=200

step "starting psxpad.exe and connecting to $port_name"
start_wine_app psxpad
session_connect || fail "connecting failed"
wait_until 10 file_has_line "$work/sim.out" "port opened by pid" ||
    fail "psxpad.exe did not open $port_name; see sim.out"

step "the pad window appears and shows Right at 200"
wait_until 10 file_has_line "$work/sim.out" "pad pressure on" || fail "pressure was not switched on; see sim.out"
pad_win=$(await_window 20 --name "^${PAD_TITLE}\$")
[[ -n $pad_win ]] || fail "the pad window did not appear"
geometry=$(xdotool getwindowgeometry --shell "$pad_win")
pad_x=$(sed -n 's/^X=//p' <<< "$geometry")
pad_y=$(sed -n 's/^Y=//p' <<< "$geometry")
echo "  pad window at $pad_x,$pad_y, monitor window at $monitor_x,$monitor_y"
((pad_x >= monitor_x + monitor_w)) || fail "the pad window is not beside the monitor window"
want=$(gauge_end_for 200)
end=
right_shown() {
    screenshot_root "$work/right.png" || return 1
    end=$(gauge_end "$work/right.png" 0)
    [[ $end == "$want" ]]
}
wait_until 10 right_shown || fail "the Right gauge ends at $end, not $want; see right.png"

step "pressing Kilép and confirming"
# shellcheck disable=SC2046
xdotool mousemove --window "$monitor_win" $(box_centre "${form2_box[Button1]}") click 1
info=$(await_window 10 --name '^Information$')
[[ -n $info ]] || fail "Kilép showed no information box"
# With no window manager, the box has the keyboard only once it is clicked.
xdotool mousemove --window "$info" 20 20 click 1
xdotool key Return
app_ends_cleanly 20 "the information box was confirmed"
port_closed_by_app 10
no_window_manager_waits psxpad

step "passed"
result=0
