#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The pad window never over the monitor window: psxpad against the simulated adapter on Xvfb
# screens from 1280x720 to 3840x2160 with QT_SCALE_FACTOR 1 to 2, connected from the keyboard.
# Both windows lie inside the screen (scrolling where they are larger), and the pad window covers
# 0 px of the monitor window, or stands under it in the stacking order where there is no room;
# the monitor window is drawn, and Kilép is reached by scrolling and pressed.
#   run_e2e_pad_placement.sh BUILD_DIR ARTIFACT_DIR
# Exit 0 pass, 1 fail, 77 skip (a tool is missing; with CI set that is a failure instead).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=monitor_window.sh
source "$here/monitor_window.sh" "$@" || exit 1

require_session_tools
require_built_programs
require_adapter_sim
adapter_exe=$build_dir/adapter/psxpad-adapter-sim
e2e_begin psxpad-e2e-pad-placement 280
run_dir=$work
case_fail() {
    work=$run_dir
    fail "$@"
}

# geometry_of WINDOW: "x y w h" of an X window (with no window manager, its client area).
geometry_of() {
    local geometry
    geometry=$(xdotool getwindowgeometry --shell "$1")
    echo "$(sed -n 's/^X=//p' <<< "$geometry") $(sed -n 's/^Y=//p' <<< "$geometry")" \
        "$(sed -n 's/^WIDTH=//p' <<< "$geometry") $(sed -n 's/^HEIGHT=//p' <<< "$geometry")"
}
# stacked_under LOWER UPPER: LOWER comes after UPPER among the root's children, which xwininfo
# lists from the top down.
stacked_under() {
    local children lower upper
    children=$(xwininfo -root -children | grep -o '^ *0x[0-9a-f]*' | tr -d ' ')
    lower=$(grep -n -x "$(printf '0x%x' "$1")" <<< "$children" | cut -d: -f1)
    upper=$(grep -n -x "$(printf '0x%x' "$2")" <<< "$children" | cut -d: -f1)
    [[ -n $lower && -n $upper ]] && ((lower > upper))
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
    session_start_sim "$adapter_exe" --pad dualshock2 || case_fail "cannot start psxpad-adapter-sim"
    QT_SCALE_FACTOR=$scale session_start_app "$app_exe" ||
        case_fail "psxpad did not show its connection window"
    xdotool mousemove --window "$connect_win" 5 5
    session_connect_by_typing "$sim_port" ||
        case_fail "typing the port and pressing Kapcsolat did not connect; see psxpad.err"
    pad_win=$(await_window 15 --name "^${PAD_TITLE}\$")
    [[ -n $pad_win ]] || case_fail "the pad window did not appear"
    # The monitor window may have moved to make room; the pad window is raised or lowered once.
    sleep 0.5
    read -r mx my mw mh <<< "$(geometry_of "$monitor_win")"
    read -r px py pw ph <<< "$(geometry_of "$pad_win")"
    placement_ok Form2 "$mx" "$my" "$mw" "$mh" 0 0 "$width" "$height"
    placement_ok Form3 "$px" "$py" "$pw" "$ph" 0 0 "$width" "$height"
    ox=$(( (mx + mw < px + pw ? mx + mw : px + pw) - (mx > px ? mx : px) ))
    oy=$(( (my + mh < py + ph ? my + mh : py + ph) - (my > py ? my : py) ))
    overlap=$(( ox > 0 && oy > 0 ? ox * oy : 0 ))
    if ((overlap == 0)); then
        echo "  side by side: 0 px over the monitor window"
    elif stacked_under "$pad_win" "$monitor_win"; then
        echo "  under the monitor window ($overlap px behind it): 0 px over it"
    else
        echo "  FAIL: the pad window covers $overlap px of the monitor window"
        problems=$((problems + 1))
    fi
    # Drawn, not left black: the window's grey background brightens its part of the screen.
    screenshot_root "$work/windows.png"
    brightness=$(convert "$work/windows.png" -crop "${mw}x$mh+$mx+$my" -colorspace Gray \
        -format '%[fx:int(mean * 100)]' info:)
    if ((brightness < 50)); then
        echo "  FAIL: the monitor window is not drawn (brightness $brightness %); see windows.png"
        problems=$((problems + 1))
    fi
    if kilep_reached "$scale"; then
        echo "  Kilép reached and pressed"
    else
        screenshot_root "$work/kilep.png"
        echo "  FAIL: Kilép could not be reached; see kilep.png"
        problems=$((problems + 1))
    fi
    session_cleanup
done << 'CASES'
1280 720 1
1280 720 1.25
1280 720 1.5
1280 720 2
1366 768 1
1366 768 1.25
1366 768 1.5
1366 768 2
1920 1080 1
1920 1080 1.25
1920 1080 1.5
1920 1080 2
3840 2160 2
CASES
work=$run_dir

((problems == 0)) || fail "$problems placements wrong; the screenshots are kept"
step "passed"
result=0
