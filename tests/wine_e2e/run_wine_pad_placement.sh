#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The pad window of the real psxpad.exe never over the monitor window under wine: against the
# Linux simulated adapter, its port a wine COM port, on screens from 1280x720 to 3840x2160 at
# LogPixels 96 to 192 (100 to 200 %). Both frames, as Windows measures them (window_rect.exe),
# lie inside the work area; the pad window's frame covers 0 px of the monitor window's, or
# Windows stacks it under the monitor window (window_order.exe) and the screen shows the
# monitor window's shapes there; Kilép is reached by scrolling and pressed.
#   run_wine_pad_placement.sh WINDOWS_BUILD_DIR ADAPTER_SIM_EXE WINDOW_RECT_EXE WINDOW_ORDER_EXE
#                             ARTIFACT_DIR
# Exit 0 pass, 1 fail, 77 skip (a tool is missing; with CI set that is a failure instead).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
windows_build=${1:?Windows build folder}
adapter_sim=${2:?psxpad-adapter-sim}
window_rect_exe=${3:?window_rect.exe}
window_order_exe=${4:?window_order.exe}
# shellcheck source-path=SCRIPTDIR source=../e2e/monitor_window.sh
source "$here/../e2e/monitor_window.sh" "$windows_build" "${5:?artifact folder}" || exit 1
# shellcheck source-path=SCRIPTDIR source=wine_session.sh
source "$here/wine_session.sh" || exit 1
# shellcheck source-path=SCRIPTDIR source=wine_steps.sh
source "$here/wine_steps.sh" || exit 1

require_wine_programs "$adapter_sim" "build the Linux tree with the AVR toolchain"
wine_e2e_begin psxpad-wine-pad-placement 290
port_name=COM7

# frame_of TITLE: "x y w h work_x work_y work_w work_h" as Windows has them; empty when missing.
frame_of() {
    local rect
    rect=$(timeout 30 wine "$window_rect_exe" "$1" 2> /dev/null | tr -d '\r')
    [[ $rect =~ ^-?[0-9]+( -?[0-9]+){7}$ ]] && echo "$rect"
}
# red_share X Y W H: the share of the screen's pixels in that rectangle that are the shapes' red,
# in thousandths.
red_share() {
    convert "$work/windows.png" -crop "${3}x$4+$1+$2" -fx 'r > 0.78 && g < 0.24 && b < 0.24' \
        -colorspace Gray -format '%[fx:int(mean * 1000)]' info:
}

size_number=0
while read -r width height dpis; do
    size_number=$((size_number + 1))
    SCREEN_WIDTH=$width
    SCREEN_HEIGHT=$height
    if ((size_number == 1)); then
        step "starting a ${width}x$height Xvfb and a fresh wine machine"
        wine_session_start "$work" || fail "cannot start the wine session"
        start_device_as_com "$port_name" "$adapter_sim" --folder "$work/ports" \
            --name psxpad-wine-placement --pad dualshock2
    else
        step "a ${width}x$height Xvfb for the same wine machine"
        timeout 20 wineserver -k
        stop_process "$xvfb_pid"
        rm -f "$work/display"
        session_start_x 2> /dev/null || fail "cannot start Xvfb"
    fi
    for dpi in $dpis; do
        step "${width}x$height at LogPixels $dpi ($((dpi * 100 / 96)) %)"
        wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
            >> "$work/wine-reg.log" 2>&1 || fail "cannot set LogPixels"
        timeout 60 wineserver -w
        start_wine_app "psxpad-$width-$dpi"
        xdotool mousemove --window "$connect_win" 5 5
        sleep 0.5
        session_connect_by_typing "$port_name" ||
            fail "typing $port_name and pressing Kapcsolat did not connect at ${width}x$height, $dpi"
        [[ -n $(await_window 20 --name "^${PAD_TITLE}\$") ]] ||
            fail "the pad window did not appear at ${width}x$height, $dpi"
        # The monitor window may have moved to make room, and the pad window gone under it.
        sleep 1
        monitor=$(frame_of "$MONITOR_TITLE") || fail "window_rect found no monitor window"
        pad=$(frame_of "$PAD_TITLE") || fail "window_rect found no pad window"
        # shellcheck disable=SC2086  # eight numbers each
        {
            placement_ok Form2 $monitor
            placement_ok Form3 $pad
        }
        read -r mx my mw mh ax ay aw ah <<< "$monitor"
        read -r px py pw ph _ <<< "$pad"
        ox=$(((mx + mw < px + pw ? mx + mw : px + pw) - (mx > px ? mx : px)))
        oy=$(((my + mh < py + ph ? my + mh : py + ph) - (my > py ? my : py)))
        overlap=$((ox > 0 && oy > 0 ? ox * oy : 0))
        screenshot_root "$work/windows.png"
        cp "$work/windows.png" "$work/windows-$width-$dpi.png"
        if ((overlap == 0)); then
            echo "  side by side: 0 px over the monitor window"
        else
            order=$(timeout 30 wine "$window_order_exe" "$PAD_TITLE" "$MONITOR_TITLE" 2> /dev/null | tr -d '\r')
            # Where they overlap the monitor window's red shapes show, as they do where it
            # stands alone.
            ix=$((mx > px ? mx : px)) iy=$((my > py ? my : py))
            shared=$(red_share "$ix" "$iy" "$ox" "$oy")
            alone=$(red_share "$mx" "$my" "$mw" "$mh")
            echo "  ${order:-unknown} the monitor window ($overlap px behind it); red $shared ‰ where they overlap, $alone ‰ over the whole"
            if [[ $order != under ]] || ((shared == 0)); then
                echo "  FAIL: the pad window covers $overlap px of the monitor window"
                problems=$((problems + 1))
            fi
        fi
        # With no window manager the keyboard and the wheel follow the pointer.
        if kilep_reached "$(awk -v d="$dpi" 'BEGIN { print d / 96 }')"; then
            echo "  Kilép reached and pressed"
        else
            screenshot_root "$work/kilep-$width-$dpi.png"
            echo "  FAIL: Kilép could not be reached; see kilep-$width-$dpi.png"
            problems=$((problems + 1))
        fi
        timeout 20 wineserver -k
        wait "$app_pid" 2> /dev/null
        app_pid=
    done
done << 'CASES'
1280 720 96 120 144 192
1366 768 96 120 144 192
1920 1080 96 120 144 192
3840 2160 192
CASES

((problems == 0)) || fail "$problems placements wrong; the screenshots are kept"
step "passed"
result=0
