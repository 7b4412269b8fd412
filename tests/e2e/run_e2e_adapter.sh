#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End-to-end test of the installed psxpad against the simulated adapter (the adapter's firmware
# on a simulated ATmega328P, with a pad model on its controller bus) on a private Xvfb screen:
# connect through the drop-down list, press each button in the pad model and check that exactly
# its shape changes, move the sticks and check that the four numbers follow, unplug the pad,
# leave through Kilép.
#   run_e2e_adapter.sh BUILD_DIR ARTIFACT_DIR
# Exit 0 pass, 1 fail, 77 skip (a tool is missing; with CI set that is a failure instead).
#
# shapes_are is called with arguments through screen_until; eval strings expand when run.
# shellcheck disable=SC2016,SC2119,SC2120
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=monitor_window.sh
source "$here/monitor_window.sh" "$@" || exit 1

require_session_tools
require_adapter_sim
e2e_begin psxpad-e2e-adapter 140
# psxpad's own adapter brings the pad window up beside the monitor window: a screen with room
# for both, so that neither covers the other.
SCREEN_WIDTH=1920
SCREEN_HEIGHT=1080

# The stick boxes, inside their frames: LabeledEdit1..4 show bytes 7, 8, 5, 6 (LX LY RX RY).
declare -A stick_box
for pair in LX:LabeledEdit1 LY:LabeledEdit2 RX:LabeledEdit3 RY:LabeledEdit4; do
    read -r left top width height <<< "${form2_box[${pair#*:}]}"
    stick_box[${pair%:*}]="$((left + 2)) $((top + 2)) $((width - 4)) $((height - 4))"
done
# Each button's shape and the key that toggles it in the pad model.
buttons=()
for bit in {0..7}; do buttons+=("${data3_shapes[bit]}:${data3_keys[bit]}"); done
for bit in {0..7}; do buttons+=("${data4_shapes[bit]}:${data4_keys[bit]}"); done

# Reads screenshot $1: the centre colour of every shape into `seen` and, when want_sticks is 1, a
# checksum of the pixels of every stick box into `stick`.
want_sticks=0
declare -A stick
read_screen() {
    local png=$1 name left top width height
    read_shapes "$png" || return 1
    stick=()
    ((want_sticks)) || return 0
    for name in "${!stick_box[@]}"; do
        read -r left top width height <<< "${stick_box[$name]}"
        stick[$name]=$(convert "$png" -crop "${width}x${height}+$((monitor_x + left))+$((monitor_y + top))" \
            -depth 8 rgb:- | md5sum | cut -c1-12)
    done
}
screen_reader=read_screen

# Every button shape red (its bit 1: released on a real pad) but those named, which are white;
# Shape11 is always white.
shapes_are() {
    local name want ok=0
    mismatches=()
    for name in "${data3_shapes[@]}" "${data4_shapes[@]}" Shape11; do
        want=red
        [[ $name == Shape11 || " $* " == *" $name "* ]] && want=white
        [[ ${seen[$name]} == "$want" ]] || { mismatches+=("$name: want $want, seen ${seen[$name]}"); ok=1; }
    done
    return "$ok"
}

# Stick boxes: `sticks_show A B C D` holds when LX LY RX RY show the pictures named by the
# letters, the same letter meaning the same picture and different letters different pictures.
sticks_show() {
    local names=(LX LY RX RY) letters=("$@") i j
    for i in 0 1 2 3; do
        for j in 0 1 2 3; do
            if [[ ${letters[i]} == "${letters[j]}" ]]; then
                [[ ${stick[${names[i]}]} == "${stick[${names[j]}]}" ]] ||
                    { mismatches=("${names[i]} and ${names[j]} should show the same number"); return 1; }
            else
                [[ ${stick[${names[i]}]} != "${stick[${names[j]}]}" ]] ||
                    { mismatches=("${names[i]} and ${names[j]} should differ"); return 1; }
            fi
        done
    done
}
# All four stick boxes show the picture whose checksum is $1.
sticks_all_show() {
    local name
    for name in LX LY RX RY; do
        [[ ${stick[$name]} == "$1" ]] || { mismatches=("$name shows ${stick[$name]}, not $1"); return 1; }
    done
}

# Waits for the pad model to print the report it now holds.
model_reports() {
    wait_until 5 file_has_line "$work/sim.out" "^report $1"$'\r' ||
        fail "the pad model did not take the keys (report $1); see sim.out"
}

install_build
adapter_exe=$work/prefix/bin/psxpad-adapter-sim
[[ -x $adapter_exe ]] || fail "the install has no bin/psxpad-adapter-sim"
[[ -f $work/prefix/share/psxpad/psxpad-adapter.elf ]] || fail "the install has no firmware image"

start_screen

# PSXPAD_ADAPTER_FIRMWARE names another image to run instead: the Arduino sketch's.
if [[ -n ${PSXPAD_ADAPTER_FIRMWARE:-} ]]; then
    step "starting psxpad-adapter-sim with $PSXPAD_ADAPTER_FIRMWARE"
    start_device "$adapter_exe" --firmware "$PSXPAD_ADAPTER_FIRMWARE"
else
    step "starting psxpad-adapter-sim with its installed firmware"
    start_device "$adapter_exe"
fi
[[ $sim_port == */psxpad-adapter0 ]] || fail "unexpected port name $sim_port"

start_and_connect_app
port_opened_by_app 5

step "checking the pad at rest: every button bit 1, the sticks centred"
screen_until rest 5 shapes_are || fail "the monitor window does not show the pad at rest; see rest.png"
want_sticks=1
screen_until rest 2 sticks_show A A A A || fail "the four stick numbers differ at rest; see rest.png"
centred=${stick[LX]}
want_sticks=0

step "pressing each button alone in the pad model"
previous_key=
for entry in "${buttons[@]}"; do
    shape=${entry%%:*}
    key=${entry#*:}
    sim_keys "$previous_key$key"
    previous_key=$key
    screen_until "$shape" 3 shapes_are "$shape" ||
        fail "pressing the button of $shape did not change exactly $shape; see $shape.png"
done
sim_keys "$previous_key"
screen_until released 3 shapes_are || fail "releasing the last button did not show; see released.png"

step "moving the sticks"
want_sticks=1
sim_keys aaaaaaaakkkkkkkk # LX to 0, RY to 255
model_reports 115,90,255,255,128,255,0,128
screen_until sticks1 3 sticks_show A B B C || fail "LX and RY did not follow; see sticks1.png"
[[ ${stick[LY]} == "$centred" ]] || fail "LY changed; see sticks1.png"
sim_keys jjjjjjjjssssssss # RX to 0, LY to 255
model_reports 115,90,255,255,0,255,0,255
screen_until sticks2 3 sticks_show A B A B || fail "RX and LY did not follow; see sticks2.png"
zero=${stick[LX]}
full=${stick[LY]}
[[ $zero != "$centred" && $full != "$centred" ]] || fail "0 or 255 looks like 128; see sticks2.png"
sim_keys c
model_reports 115,90,255,255,128,128,128,128
screen_until centred 3 sticks_all_show "$centred" || fail "centring did not show 128 again; see centred.png"

step "unplugging the pad: the adapter answers 255s"
sim_keys p
wait_until 5 file_has_line "$work/sim.out" "pad unplugged" || fail "the pad model did not unplug"
screen_until unplugged 3 sticks_all_show "$full" || fail "with no pad the sticks do not show 255; see unplugged.png"
shapes_are || fail "with no pad every button bit should read 1; see unplugged.png"

step "plugging it in again: digital for one poll, then analogue once more"
sim_keys p
wait_until 5 eval '[[ $(grep -c "pad analogue" "$work/sim.out") -ge 2 ]]' ||
    fail "the firmware did not switch the plugged-in pad to analogue; see sim.out"
screen_until replugged 3 sticks_all_show "$centred" || fail "the sticks do not show 128 after plugging in; see replugged.png"

leave_through_kilep 5
port_closed_by_app 5

step "passed"
result=0
