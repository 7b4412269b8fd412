#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Both windows of the real psxpad.exe inside a 1280x720 screen under wine at 100, 125, 150 and
# 200 % (wine's LogPixels 96, 120, 144 and 192): connected to the Linux psxpad-sim from the
# keyboard, each window lies inside the screen, title bar included, one larger than it
# scrolling inside one that fits.
# The frames are measured by Windows itself (window_rect.exe): without a window manager wine
# draws none, and the X windows are the client areas.
#   run_wine_screen_placement.sh WINDOWS_BUILD_DIR SIM_EXE WINDOW_RECT_EXE ARTIFACT_DIR
# Exit 0 pass, 1 fail, 77 skip (a tool is missing; with CI set that is a failure instead).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
windows_build=${1:?Windows build folder}
sim_exe=${2:?psxpad-sim}
window_rect_exe=${3:?window_rect.exe}
# shellcheck source-path=SCRIPTDIR source=../e2e/monitor_window.sh
source "$here/../e2e/monitor_window.sh" "$windows_build" "${4:?artifact folder}" || exit 1
# shellcheck source-path=SCRIPTDIR source=wine_session.sh
source "$here/wine_session.sh" || exit 1
# shellcheck source-path=SCRIPTDIR source=wine_steps.sh
source "$here/wine_steps.sh" || exit 1

require_wine_programs "$sim_exe" "build the Linux tree first"
wine_e2e_begin psxpad-wine-placement 280
SCREEN_WIDTH=1280
SCREEN_HEIGHT=720
port_name=COM7

step "starting a ${SCREEN_WIDTH}x$SCREEN_HEIGHT Xvfb and a fresh wine machine"
wine_session_start "$work" || fail "cannot start the wine session"
start_device_as_com "$port_name" "$sim_exe" --folder "$work/ports" --name psxpad-wine

# frame_inside NAME TITLE [SEED_X SEED_Y]: the window's frame within its monitor's work area.
frame_inside() {
    local name=$1 title=$2 rect
    shift 2
    rect=$(timeout 30 wine "$window_rect_exe" "$title" 2> /dev/null | tr -d '\r')
    # shellcheck disable=SC2086  # eight numbers
    if [[ $rect =~ ^-?[0-9]+( -?[0-9]+){7}$ ]]; then
        placement_ok "$name" $rect "$@"
    else
        echo "  FAIL: window_rect found no $name ('$rect')"
        problems=$((problems + 1))
    fi
}

for dpi in 96 120 144 192; do
    step "LogPixels $dpi ($((dpi * 100 / 96)) %)"
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
        >> "$work/wine-reg.log" 2>&1 || fail "cannot set LogPixels"
    # Read when the wineserver starts: the next program starts a new one.
    timeout 60 wineserver -w
    start_wine_app "psxpad-$dpi"
    if ((dpi == 96)); then
        # shellcheck disable=SC2086,SC2154  # two numbers, from the window facts
        frame_inside Form1 "$CONNECT_TITLE" $form1_place
    else
        frame_inside Form1 "$CONNECT_TITLE"
    fi
    # With no window manager the keyboard follows the pointer.
    xdotool mousemove --window "$connect_win" 5 5
    sleep 0.5
    if ! session_connect_by_typing "$port_name"; then
        screenshot_root "$work/typed-$dpi.png"
        fail "typing $port_name and pressing Kapcsolat did not connect at LogPixels $dpi; see typed-$dpi.png"
    fi
    frame_inside Form2 "$MONITOR_TITLE"
    screenshot_root "$work/monitor-$dpi.png"
    timeout 20 wineserver -k
    wait "$app_pid" 2> /dev/null
    app_pid=
done

((problems == 0)) || fail "$problems placements off the screen; the screenshots are kept"
step "passed"
result=0
