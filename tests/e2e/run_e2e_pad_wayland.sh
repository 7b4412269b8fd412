#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The pad window on Wayland: the installed psxpad natively in weston, nested in a private Xvfb
# screen, against the simulated adapter with a DualShock 2 whose Right button is pressed at
# 200. The pad window appears where the compositor puts it and its Right gauge ends where 200
# puts it; a signal then ends psxpad with exit 0.
#   run_e2e_pad_wayland.sh BUILD_DIR ARTIFACT_DIR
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
# shellcheck source-path=SCRIPTDIR source=pad_window.sh
source "$here/pad_window.sh" || exit 1

require_session_tools
[[ -z $(wayland_missing_tools) ]] || skip_or_fail "weston is missing (install weston)" scripts/packages.txt
require_adapter_sim
e2e_begin psxpad-e2e-pad-wayland 100
SCREEN_WIDTH=1920
SCREEN_HEIGHT=1080

install_build
adapter_exe=$work/prefix/bin/psxpad-adapter-sim
[[ -x $adapter_exe ]] || fail "the install has no bin/psxpad-adapter-sim"

start_screen
step "starting weston in the X screen"
session_start_weston || fail "cannot start weston"

step "starting psxpad-adapter-sim with Right pressed at 200"
start_device "$adapter_exe" --pad dualshock2 --pressure right=200

step "starting psxpad on Wayland and connecting through the port list"
park_pointer
session_start_wayland_app "$app_exe"
wayland_connect_through_list
port_opened_by_app 10

step "the pad window appears and shows Right at 200"
wait_until 5 file_has_line "$work/sim.out" "pad pressure on" || fail "pressure was not switched on; see sim.out"
pressure_rows=12
# The compositor may put it over the monitor window, so it is found by its twelve gauges: the
# topmost of the frames a gauge's size is Right's.
find_gauges() {
    local boxes
    screenshot_root "$work/pad.png" || return 1
    boxes=$(convert "$work/pad.png" -colorspace gray -threshold 10% -negate \
        -define connected-components:verbose=true -define connected-components:area-threshold=300 \
        -connected-components 4 null: |
        awk -v size="$((gauge_inner + 2))x$gauge_height" \
            'NR > 1 && $NF == "gray(255)" && index($2, size "+") == 1 { print $2 }')
    (($(wc -l <<< "$boxes") == pressure_rows)) || return 1
    IFS=+ read -r _ pad_x pad_y < <(sort -t+ -k3,3n <<< "$boxes" | head -n 1)
    pad_x=$((pad_x - gauge_left)) pad_y=$((pad_y - gauge_top))
}
wait_until 15 find_gauges || fail "the pad window did not appear with its twelve gauges; see pad.png"
echo "  pad window's client area at $pad_x,$pad_y"
want=$(gauge_end_for 200)
right_shown() {
    screenshot_root "$work/right.png" || return 1
    end=$(gauge_end "$work/right.png" 0)
    [[ $end == "$want" ]]
}
end=
wait_until 5 right_shown || fail "the Right gauge ends at $end, not $want; see right.png"

step "SIGTERM ends psxpad"
kill -TERM "$app_pid"
app_ends_cleanly 5 SIGTERM
port_closed_by_app 5

step "passed"
result=0
