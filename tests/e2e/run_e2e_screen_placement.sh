#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Both windows inside the screen at every scale: psxpad on Xvfb screens of several sizes with
# QT_SCALE_FACTOR set, connected from the keyboard (clicks would need the scaled layout). Each
# window lies inside the screen, one larger than it scrolling inside one that fits; on a screen
# that holds them both, at 100 %, they keep their seed positions.
#   run_e2e_screen_placement.sh BUILD_DIR ARTIFACT_DIR
# Exit 0 pass, 1 fail, 77 skip (a tool is missing; with CI set that is a failure instead).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=monitor_window.sh
source "$here/monitor_window.sh" "$@" || exit 1

require_session_tools
require_built_programs
e2e_begin psxpad-e2e-placement 120
run_dir=$work
# Failing inside a case keeps the whole run folder, every case's screenshots in it.
case_fail() {
    work=$run_dir
    fail "$@"
}

case_number=0
while read -r width height scale; do
    case_number=$((case_number + 1))
    work=$run_dir/case$case_number-${width}x$height-$scale
    mkdir -p "$work"
    SCREEN_WIDTH=$width
    SCREEN_HEIGHT=$height
    step "screen ${width}x$height, QT_SCALE_FACTOR=$scale"
    start_screen
    session_start_sim "$sim_exe" || case_fail "cannot start psxpad-sim"
    QT_SCALE_FACTOR=$scale session_start_app "$app_exe" ||
        case_fail "psxpad did not show its connection window"
    if [[ $scale == 1 ]] && ((width >= 1280 && height >= 1024)); then
        # shellcheck disable=SC2086,SC2154  # two numbers, from the window facts
        inside Form1 "$connect_win" "$width" "$height" $form1_place
    else
        inside Form1 "$connect_win" "$width" "$height"
    fi
    # With no window manager the keyboard follows the pointer, which may be off the window.
    xdotool mousemove --window "$connect_win" 5 5
    if ! session_connect_by_typing "$sim_port"; then
        screenshot_root "$work/typed.png"
        case_fail "typing the port and pressing Kapcsolat did not connect; see typed.png and psxpad.err"
    fi
    if [[ $scale == 1 ]] && ((width >= 1280 && height >= 1024)); then
        # shellcheck disable=SC2086,SC2154  # two numbers, from the window facts
        inside Form2 "$monitor_win" "$width" "$height" $form2_place
    else
        inside Form2 "$monitor_win" "$width" "$height"
    fi
    screenshot_root "$work/monitor.png"
    session_cleanup
done << 'CASES'
1280 1024 1
800 600 1
1024 600 1.25
1280 720 1.5
1280 720 2
CASES
work=$run_dir

((problems == 0)) || fail "$problems placements off the screen; the screenshots are kept"
step "passed"
result=0
