#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End-to-end test of the kinds' own panels as a user sees them: the installed psxpad against the
# simulated adapter with one kind of pad after another in its socket, on a private Xvfb screen.
# For each kind the pad window comes up beside the monitor window, where it stands for a
# DualShock 2, and the place of Nyomás and Motorok shows a picture of its own: unlike the
# DualShock 2's, unlike every other kind's, and unlike the same kind's with other values.
#   run_e2e_kind_panels.sh BUILD_DIR ARTIFACT_DIR
# Exit 0 pass, 1 fail, 77 skip (a tool is missing; with CI set that is a failure instead).
#
# shellcheck disable=SC2016
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=monitor_window.sh
source "$here/monitor_window.sh" "$@" || exit 1

require_session_tools
require_adapter_sim
e2e_begin psxpad-e2e-kind-panels 240
SCREEN_WIDTH=1920
SCREEN_HEIGHT=1080
# shellcheck source-path=SCRIPTDIR source=pad_window.sh
source "$here/pad_window.sh" || exit 1

# A kind's own panel takes Nyomás's top left and reaches Motorok's bottom right.
read -r kind_left kind_top _ _ <<< "${form3_box[pressurePanel]}"
read -r motor_left motor_top motor_width motor_height <<< "${form3_box[motorPanel]}"
kind_width=$((motor_left + motor_width - kind_left))
kind_height=$((motor_top + motor_height - kind_top))

await_pad_window() {
    pad_win=$(await_window 15 --name "^${PAD_TITLE}\$")
    [[ -n $pad_win ]] || return 1
    local geometry
    geometry=$(xdotool getwindowgeometry --shell "$pad_win")
    pad_x=$(sed -n 's/^X=//p' <<< "$geometry")
    pad_y=$(sed -n 's/^Y=//p' <<< "$geometry")
    pad_w=$(sed -n 's/^WIDTH=//p' <<< "$geometry")
}

keep_shot() { shot=$1; }
screen_reader=keep_shot
kind_place() { crop_sum "$shot" "${kind_width}x${kind_height}+$((pad_x + kind_left))+$((pad_y + kind_top))"; }
# The kind's place shows a picture no other run showed, the same for 0.6 s (several polls: the
# answers have come and settled).
last_sum=
new_and_settled() {
    local sum
    sum=$(kind_place)
    if [[ -n ${seen[$sum]:-} ]]; then
        mismatches=("the panel's place shows what ${seen[$sum]} showed")
        last_sum=
        return 1
    fi
    if [[ $sum != "$last_sum" ]]; then
        last_sum=$sum
        since_us=$(now_us)
    fi
    (($(now_us) - since_us >= 600000)) && return 0
    mismatches=("the panel's place has not settled")
    return 1
}

install_build
adapter_exe=$work/prefix/bin/psxpad-adapter-sim
[[ -x $adapter_exe ]] || fail "the install has no bin/psxpad-adapter-sim"
start_screen

declare -A seen
place=
# run_kind NAME SIM_ARGUMENTS...: one session of psxpad with that pad in the socket.
run_kind() {
    local name=$1
    shift
    step "$name: psxpad-adapter-sim $*"
    start_device "$adapter_exe" "$@"
    start_and_connect_app
    await_pad_window || fail "$name: the pad window did not appear"
    ((pad_x >= monitor_x + monitor_w || pad_x + pad_w <= monitor_x)) ||
        fail "$name: the pad window at $pad_x covers the monitor window at $monitor_x"
    if [[ -z $place ]]; then
        place="$pad_x $pad_y $pad_w"
    else
        [[ "$pad_x $pad_y $pad_w" == "$place" ]] ||
            fail "$name: the pad window stands at $pad_x,$pad_y, $pad_w wide, not at $place"
    fi
    last_sum=
    screen_until "$name" 10 new_and_settled || fail "$name: no picture of its own; see $name.png"
    seen[$(kind_place)]=$name
    leave_through_kilep 5
    port_closed_by_app 5
    stop_device "$name"
}

# Ends the simulated adapter with its own quit key, as the session's clean-up does, leaving the
# screen up for the next kind; its output is kept as sim-NAME.out, so that the next one's port is
# read from its own.
stop_device() {
    sim_keys '\004'
    wait_until 3 eval '! kill -0 "$sim_pid" 2> /dev/null' || true
    stop_process "$sim_pid"
    sim_pid=
    exec {sim_keys_fd}>&-
    sim_keys_fd=
    rm -f "$work/sim.keys"
    mv "$work/sim.out" "$work/sim-$1.out"
}

run_kind dualshock2 --pad dualshock2
run_kind negcon --pad negcon --field twist=40,i=200
run_kind negcon-turned --pad negcon --field twist=220,i=10
run_kind jogcon --pad jogcon --field dial=64
# At rest, its left button held: a moving mouse draws a new trail at every poll.
run_kind mouse --pad mouse --report 18,90,255,247,128,128,128,128
run_kind dance-mat --pad dance-mat --report 65,90,95,255,128,128,128,128
run_kind guitar --pad guitar --field whammy=200
run_kind analog-joystick --pad analog-joystick --report 83,90,255,255,20,40,200,220
run_kind guncon --pad guncon --field x=300,y=100
run_kind konami-gun --pad konami-gun --report 49,90,255,127,128,128,128,128
run_kind unknown --pad unknown

step "passed"
result=0
