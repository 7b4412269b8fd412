#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End-to-end test of the pad window: the installed psxpad against the simulated adapter with a
# DualShock 2 model, on a private Xvfb screen. The pad window comes up beside the monitor window;
# the pressures set on the model show on their gauges and as numbers; the large motor's slider,
# dragged, reaches the model; Kilép stops both motors before the port closes; a pad unplugged
# and plugged in again shows no pad, then the pad with its pressures; psxpad killed outright
# leaves no motor running for more than 1 s.
#   run_e2e_pad_window.sh BUILD_DIR ARTIFACT_DIR
# Exit 0 pass, 1 fail, 77 skip (a tool is missing; with CI set that is a failure instead).
#
# Functions are called with arguments through screen_until; eval strings expand when run.
# shellcheck disable=SC2016,SC2119,SC2120
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=monitor_window.sh
source "$here/monitor_window.sh" "$@" || exit 1

require_session_tools
require_adapter_sim
e2e_begin psxpad-e2e-pad-window 150
# Room for both windows side by side.
SCREEN_WIDTH=1920
SCREEN_HEIGHT=1080
# shellcheck source-path=SCRIPTDIR source=pad_window.sh
source "$here/pad_window.sh" || exit 1

names=(right left up down triangle circle cross square l1 r1 l2 r2)
# Right and Left alike, so that one number must look like another; all else different.
values=(200 200 0 48 100 254 255 1 47 9 128 30)
pressure_list=
for i in "${!names[@]}"; do pressure_list+="${pressure_list:+,}${names[i]}=${values[i]}"; done

# Waits for the pad window; sets pad_win, pad_x and pad_y (its client area's top left).
await_pad_window() {
    pad_win=$(await_window 10 --name "^${PAD_TITLE}\$")
    [[ -n $pad_win ]] || return 1
    local geometry
    geometry=$(xdotool getwindowgeometry --shell "$pad_win")
    pad_x=$(sed -n 's/^X=//p' <<< "$geometry")
    pad_y=$(sed -n 's/^Y=//p' <<< "$geometry")
    pad_w=$(sed -n 's/^WIDTH=//p' <<< "$geometry")
}

# The gauges in the latest screenshot end where the values set on the model put them; their numbers
# look alike exactly where the values are alike.
pressures_shown() {
    local png=$shot i j end want
    declare -A number
    for i in "${!names[@]}"; do
        end=$(gauge_end "$png" "$i")
        want=$(gauge_end_for "${values[i]}")
        [[ $end == "$want" ]] ||
            { mismatches=("${names[i]}: the gauge ends at $end, not $want (${values[i]})"); return 1; }
        number[$i]=$(crop_sum "$png" \
            "${number_width}x${gauge_height}+$((pad_x + number_left))+$((pad_y + gauge_top + gauge_pitch * i))")
    done
    for i in "${!names[@]}"; do
        for j in "${!names[@]}"; do
            ((i < j)) || continue
            if [[ ${values[i]} == "${values[j]}" ]]; then
                [[ ${number[$i]} == "${number[$j]}" ]] ||
                    { mismatches=("${names[i]} and ${names[j]} should show the same number"); return 1; }
            else
                [[ ${number[$i]} != "${number[$j]}" ]] ||
                    { mismatches=("${names[i]} and ${names[j]} should show different numbers"); return 1; }
            fi
        done
    done
}
# The pad's kind box shows the picture $1 (or, with !, any other).
kind_is() {
    local left top width height sum
    read -r left top width height <<< "$kind_box"
    sum=$(crop_sum "$shot" "${width}x${height}+$((pad_x + left))+$((pad_y + top))")
    if [[ $1 == '!'* ]]; then [[ $sum != "${1#!}" ]]; else [[ $sum == "$1" ]]; fi ||
        { mismatches=("the kind box shows $sum"); return 1; }
}
keep_shot() { shot=$1; }
screen_reader=keep_shot

# The model's latest motor line in sim.out.
last_motors() { grep -a 'motors: ' "$work/sim.out" | tail -n 1 | tr -d '\r'; }
motors_are() { [[ $(last_motors) == "motors: $1" ]]; }

install_build
adapter_exe=$work/prefix/bin/psxpad-adapter-sim
[[ -x $adapter_exe ]] || fail "the install has no bin/psxpad-adapter-sim"
start_screen

step "starting psxpad-adapter-sim with a DualShock 2 and pressures $pressure_list"
start_device "$adapter_exe" --pad dualshock2 --pressure "$pressure_list"
start_and_connect_app
port_opened_by_app 5

step "the pad window opens beside the monitor window"
await_pad_window || fail "the pad window did not appear"
((pad_x >= monitor_x + monitor_w || pad_x + pad_w <= monitor_x)) ||
    fail "the pad window at $pad_x covers the monitor window at $monitor_x"
wait_until 5 file_has_line "$work/sim.out" "pad pressure on" || fail "pressure was not switched on; see sim.out"

step "the pressures set on the model show on the gauges and as numbers"
screen_until pressures 5 pressures_shown || fail "the pressures do not show; see pressures.png"
screen_until kind 1 true
ds2_kind=$(crop_sum "$shot" "$(read -r l t w h <<< "$kind_box"; echo "${w}x${h}+$((pad_x + l))+$((pad_y + t))")")

step "dragging the large motor's slider"
y=$((pad_y + slider_top + slider_height / 2))
xdotool mousemove $((pad_x + slider_left + 6)) "$y" mousedown 1
for x in 40 80 120 160; do xdotool mousemove $((pad_x + slider_left + x)) "$y"; sleep 0.05; done
xdotool mouseup 1
wait_until 5 eval '[[ $(last_motors) =~ ^motors:\ small=off\ large=([0-9]+)$ ]] && ((BASH_REMATCH[1] > 0))' ||
    fail "the model's large motor did not follow the slider; see sim.out"
dragged=$(last_motors)
# To the end by keyboard: the slider's value is then known to be 255.
xdotool key End
wait_until 5 motors_are "small=off large=255" || fail "the model did not reach large=255 (last: $(last_motors))"
xdotool mousemove $((pad_x + small_box_x)) $((pad_y + small_box_y)) click 1
wait_until 5 motors_are "small=on large=255" || fail "the small motor did not start (last: $(last_motors))"
echo "  $dragged, then large=255 and the small motor on"

step "unplugging the pad: no pad, then the pad again with pressure on"
sim_keys p
wait_until 5 file_has_line "$work/sim.out" "pad unplugged" || fail "the pad model did not unplug"
screen_until unplugged 3 kind_is "!$ds2_kind" || fail "the kind still shows the pad; see unplugged.png"
motors_are "small=off large=0" || fail "the motors run on with no pad (last: $(last_motors))"
sim_keys p
wait_until 5 eval '[[ $(grep -ac "pad pressure on" "$work/sim.out") -ge 2 ]]' ||
    fail "the plugged-in pad was not configured with pressure again; see sim.out"
screen_until replugged 5 kind_is "$ds2_kind" || fail "the kind does not show the pad again; see replugged.png"
screen_until repressures 5 pressures_shown || fail "the pressures do not show again; see repressures.png"

step "Kilép stops both motors before the port closes"
xdotool key End
xdotool mousemove $((pad_x + slider_left + 100)) $((pad_y + slider_top + slider_height / 2)) click 1
xdotool key End
wait_until 5 eval '[[ $(last_motors) == "motors: small="*" large=255" ]]' || fail "the large motor did not start again"
leave_through_kilep 5
port_closed_by_app 5
stop_line=$(grep -an 'motors: small=off large=0' "$work/sim.out" | tail -n 1 | cut -d: -f1)
closed_line=$(grep -an 'port closed' "$work/sim.out" | tail -n 1 | cut -d: -f1)
if [[ -z $stop_line ]] || ((stop_line > closed_line)); then
    fail "the motors were not stopped before the port closed; see sim.out"
fi

step "killing psxpad with the motors running: stopped within 1 s"
start_and_connect_app
await_pad_window || fail "the pad window did not appear again"
xdotool mousemove $((pad_x + slider_left + 100)) $((pad_y + slider_top + slider_height / 2)) click 1
xdotool key End
wait_until 5 motors_are "small=off large=255" || fail "the large motor did not start (last: $(last_motors))"
killed_at=$(date +%s%N)
kill -KILL "$app_pid"
wait "$app_pid" 2> /dev/null
# A killed program cannot remove its port's lock file; left behind, it would name a process
# number that the system gives out again, and another program's check of the port would take
# it for held.
for folder in /var/lock /run/lock; do
    lock=$folder/LCK..${sim_port//\//_}
    [[ -f $lock && $(head -n 1 "$lock" | tr -d ' ') == "$app_pid" ]] && rm -f "$lock"
done
app_pid=
wait_until 3 motors_are "small=off large=0" || fail "the motors still run 3 s after psxpad was killed"
stopped_ms=$((($(date +%s%N) - killed_at) / 1000000))
echo "  stopped ${stopped_ms} ms after the kill"
# The check itself looks every 50 ms.
((stopped_ms <= 1050)) || fail "the motors ran for $stopped_ms ms after the kill"

step "passed"
result=0
