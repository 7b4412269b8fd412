#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End-to-end test of the pad window's settings against the simulated adapter with a DualShock 2,
# on a private Xvfb screen. The mode shown is the pad's: with the Analog button's lock off, the
# pad's own Analog button turns "Mód" to digital at once and back again. psxpad leaves the
# adapter as it found it at Kilép: pressure switched on in the window is off again before the
# port closes, so that a plain poll afterwards answers ID 115 (analog), not 121 (with pressure).
# The other endings are tested against a scripted adapter (tests/app/tst_signals.cpp).
#   run_e2e_pad_settings.sh BUILD_DIR ARTIFACT_DIR
# Exit 0 pass, 1 fail, 77 skip (a tool is missing; with CI set that is a failure instead).
#
# Functions are called with arguments through screen_until; eval strings expand when run, and
# read the counts taken before them.
# shellcheck disable=SC2016,SC2034,SC2119,SC2120
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=monitor_window.sh
source "$here/monitor_window.sh" "$@" || exit 1

require_session_tools
require_adapter_sim
e2e_begin psxpad-e2e-pad-settings 150
SCREEN_WIDTH=1920
SCREEN_HEIGHT=1080
# shellcheck source-path=SCRIPTDIR source=pad_window.sh
source "$here/pad_window.sh" || exit 1

await_pad_window() {
    pad_win=$(await_window 10 --name "^${PAD_TITLE}\$")
    [[ -n $pad_win ]] || return 1
    local geometry
    geometry=$(xdotool getwindowgeometry --shell "$pad_win")
    pad_x=$(sed -n 's/^X=//p' <<< "$geometry")
    pad_y=$(sed -n 's/^Y=//p' <<< "$geometry")
}
keep_shot() { shot=$1; }
screen_reader=keep_shot

# The picture of a box of the pad window (window facts' name $1) in the latest screenshot.
box_sum() {
    local left top width height
    read -r left top width height <<< "${form3_box[$1]}"
    crop_sum "$shot" "${width}x${height}+$((pad_x + left))+$((pad_y + top))"
}
# The mode box shows the picture $1 (or, with !, any other).
mode_is() {
    local sum
    sum=$(box_sum modeBox)
    if [[ $1 == '!'* ]]; then [[ $sum != "${1#!}" ]]; else [[ $sum == "$1" ]]; fi ||
        { mismatches=("the mode box shows $sum"); return 1; }
}
click_box() {
    local left top _
    read -r left top _ <<< "${form3_box[$1]}"
    xdotool mousemove $((pad_x + left + 8)) $((pad_y + top + 8)) click 1
}
# How many times the model has printed the line $1.
lines_of() { grep -ac "^$1"$'\r' "$work/sim.out"; }

install_build
adapter_exe=$work/prefix/bin/psxpad-adapter-sim
[[ -x $adapter_exe ]] || fail "the install has no bin/psxpad-adapter-sim"
start_screen

step "starting psxpad-adapter-sim with a DualShock 2"
start_device "$adapter_exe" --pad dualshock2
start_and_connect_app
port_opened_by_app 5
await_pad_window || fail "the pad window did not appear"
wait_until 5 file_has_line "$work/sim.out" "pad pressure on" || fail "pressure was not switched on; see sim.out"
screen_until analog 3 true
analog_mode=$(box_sum modeBox)

step "the Analog button's lock off, then the pad's own Analog button: digital at once"
click_box analogLockBox
# The adapter takes the mode with the pad's answer to it; the box is then unticked by it.
sleep 1
digital_before=$(lines_of "pad digital")
sim_keys z
wait_until 3 eval '(($(lines_of "pad digital") > digital_before))' ||
    fail "the pad model did not go digital; see sim.out (the lock may not have been taken)"
screen_until digital 3 mode_is "!$analog_mode" || fail "Mód still shows analog; see digital.png"
analogue_before=$(lines_of "pad analogue")
sim_keys z
wait_until 3 eval '(($(lines_of "pad analogue") > analogue_before))' ||
    fail "the pad model did not go analog again; see sim.out"
screen_until analog-again 3 mode_is "$analog_mode" || fail "Mód does not show analog again; see analog-again.png"

step "pressure on again in the window, then Kilép: the adapter left as found"
pressure_before=$(lines_of "pad pressure on")
click_box pressureMeasuringBox
wait_until 5 eval '(($(lines_of "pad pressure on") > pressure_before))' ||
    fail "the pad model did not take pressure again; see sim.out"
leave_through_kilep 5
port_closed_by_app 5
off_line=$(grep -an $'^pad pressure off\r' "$work/sim.out" | tail -n 1 | cut -d: -f1)
on_line=$(grep -an $'^pad pressure on\r' "$work/sim.out" | tail -n 1 | cut -d: -f1)
closed_line=$(grep -an 'port closed' "$work/sim.out" | tail -n 1 | cut -d: -f1)
if [[ -z $off_line ]] || ((off_line < on_line || off_line > closed_line)); then
    fail "pressure was not switched off before the port closed; see sim.out"
fi

step "a plain poll afterwards answers as before the session: ID 115"
exec {line_fd}<> "$sim_port"
stty -F "$sim_port" raw -echo 57600 || fail "cannot set up $sim_port"
# Nothing old on the line, then the poll and its 8 bytes.
timeout 0.3 cat <&"$line_fd" > /dev/null
printf 1 >&"$line_fd"
answer=$(timeout 2 dd bs=1 count=8 status=none <&"$line_fd" | od -An -v -tu1 | tr -s ' \n' ' ')
exec {line_fd}<&-
echo "  answer:$answer"
[[ $answer == ' 115 90 '* ]] || fail "the plain poll answered$answer, not ID 115"

step "passed"
result=0
