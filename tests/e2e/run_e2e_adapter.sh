#!/usr/bin/env bash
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

build_dir=${1:?build folder}
artifact_dir=${2:?artifact folder}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=x11_session.sh
source "$here/x11_session.sh" || exit 1

skip_or_fail() {
    if [[ -n ${CI:-} ]]; then
        echo "FAIL: $1 on CI (scripts/packages.txt lists the packages)"
        exit 1
    fi
    echo "SKIP: $1"
    exit 77
}
missing_tools=$(session_missing_tools)
[[ -z $missing_tools ]] || skip_or_fail "missing tools: $missing_tools"
[[ -x $build_dir/adapter/psxpad-adapter-sim ]] ||
    skip_or_fail "no simulated adapter in the build (the AVR toolchain or simavr is missing)"

work=$(mktemp -d "${TMPDIR:-/tmp}/psxpad-e2e-adapter.XXXXXX")
chmod 0700 "$work"
result=1
finish() {
    kill "$watchdog_pid" 2> /dev/null
    session_cleanup
    if ((result == 0)); then
        rm -rf "$work"
    else
        rm -rf "$artifact_dir"
        mkdir -p "$(dirname "$artifact_dir")"
        rm -rf "$work/prefix" "$work/runtime" "$work/sim.keys"
        mv "$work" "$artifact_dir"
        echo "Screenshots and logs kept in $artifact_dir"
    fi
    exit "$result"
}
trap finish EXIT
trap 'exit' INT TERM HUP
# Ends the run before CTest's own time-out would kill this shell without letting it clean up.
(
    sleep 140 > /dev/null 2>&1 &
    sleep_pid=$!
    trap 'kill "$sleep_pid"; exit' TERM
    wait "$sleep_pid" && echo "FAIL: the run took longer than 140 s" && kill -TERM $$
) &
watchdog_pid=$!

fail() {
    echo "FAIL: $*"
    exit 1
}
started=$SECONDS
step() { printf '[%3ds] %s\n' $((SECONDS - started)) "$*"; }

# The button shapes of the monitor window: name, left, top, width, height (client coordinates).
declare -A shape_box=(
    [Shape1]="32 328 56 57" [Shape2]="128 328 56 57" [Shape3]="80 280 56 57" [Shape4]="80 368 56 57"
    [Shape5]="376 320 56 57" [Shape6]="504 320 56 57" [Shape7]="440 256 56 57" [Shape8]="440 384 56 57"
    [Shape9]="208 312 56 25" [Shape10]="296 312 56 25" [Shape11]="256 368 56 25"
    [Shape12]="64 200 88 33" [Shape13]="64 136 88 33" [Shape14]="424 200 88 33"
    [Shape15]="424 136 88 33" [Shape17]="440 504 41 40" [Shape18]="100 504 41 40"
)
# The stick boxes, inside their frames: LabeledEdit1..4 show bytes 7, 8, 5, 6 (LX LY RX RY).
declare -A stick_box=(
    [LX]="34 474 76 17" [LY]="130 474 76 17" [RX]="362 474 76 17" [RY]="474 474 76 17"
)
# Each button's shape and the key that toggles it in the pad model.
buttons=(Shape9:v Shape18:f Shape17:h Shape10:b "Shape3:\033[A" "Shape2:\033[C" "Shape4:\033[B"
    "Shape1:\033[D" Shape13:2 Shape15:0 Shape12:1 Shape14:9 Shape7:t Shape6:o Shape8:x Shape5:q)

classify() {
    local r=$1 g=$2 b=$3
    if ((r >= 200 && g <= 60 && b <= 60)); then
        echo red
    elif ((r >= 230 && g >= 230 && b >= 230)); then
        echo white
    else
        echo "other($r,$g,$b)"
    fi
}

# Reads screenshot $1: the centre colour of every shape into `seen` and, when want_sticks is 1, a
# checksum of the pixels of every stick box into `stick`.
want_sticks=0
declare -A seen stick
read_screen() {
    local png=$1 raw=$1.rgb name left top width height x y
    convert "$png" -depth 8 "rgb:$raw" || return 1
    seen=()
    for name in "${!shape_box[@]}"; do
        read -r left top width height <<< "${shape_box[$name]}"
        x=$((monitor_x + left + width / 2))
        y=$((monitor_y + top + height / 2))
        # shellcheck disable=SC2046
        seen[$name]=$(classify $(od -An -tu1 -j $(((y * SCREEN_WIDTH + x) * 3)) -N3 "$raw"))
    done
    stick=()
    ((want_sticks)) || { rm -f "$raw"; return 0; }
    for name in "${!stick_box[@]}"; do
        read -r left top width height <<< "${stick_box[$name]}"
        stick[$name]=$(convert "$png" -crop "${width}x${height}+$((monitor_x + left))+$((monitor_y + top))" \
            -depth 8 rgb:- | md5sum | cut -c1-12)
    done
    rm -f "$raw"
}

# Every button shape red (its bit 1: released on a real pad) but those named, which are white;
# Shape11 is always white.
shapes_are() {
    local name want ok=0
    mismatches=()
    for name in "${!shape_box[@]}"; do
        want=red
        [[ $name == Shape11 || " $* " == *" $name "* ]] && want=white
        [[ ${seen[$name]} == "$want" ]] || { mismatches+=("$name: want $want, seen ${seen[$name]}"); ok=1; }
    done
    return "$ok"
}

# Takes screenshots until the command that follows holds, for at most $2 seconds; the last
# screenshot stays in $work/$1.png.
screen_until() {
    local png=$work/$1.png deadline=$((SECONDS + $2))
    shift 2
    while :; do
        mismatches=()
        screenshot_root "$png" && read_screen "$png" && "$@" && return 0
        ((SECONDS < deadline)) || break
        sleep 0.1
    done
    printf '  %s\n' "${mismatches[@]}"
    return 1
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

step "installing $build_dir into a temporary prefix"
cmake --install "$build_dir" --prefix "$work/prefix" > "$work/install.log" 2>&1 ||
    fail "cmake --install failed; see install.log"
app_exe=$work/prefix/bin/psxpad
adapter_exe=$work/prefix/bin/psxpad-adapter-sim
[[ -x $app_exe ]] || fail "the install has no bin/psxpad"
[[ -x $adapter_exe ]] || fail "the install has no bin/psxpad-adapter-sim"
[[ -f $work/prefix/share/psxpad/psxpad-adapter.elf ]] || fail "the install has no firmware image"

step "starting Xvfb"
session_start_x || fail "cannot start Xvfb"
echo "  display $DISPLAY"

step "starting psxpad-adapter-sim with its installed firmware"
session_start_sim "$adapter_exe" || fail "cannot start psxpad-adapter-sim"
echo "  port $sim_port"
[[ $sim_port == */psxpad-adapter0 ]] || fail "unexpected port name $sim_port"

step "starting psxpad"
session_start_app "$app_exe" || fail "psxpad did not show its connection window"

step "choosing the port from the list and pressing Kapcsolat"
session_connect || fail "connecting failed"
echo "  monitor window at $monitor_x,$monitor_y"
wait_until 5 file_has_line "$work/sim.out" "port opened by pid $app_pid" ||
    fail "psxpad (pid $app_pid) did not open the simulated adapter's port; see sim.out"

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

step "pressing Kilép and confirming"
session_exit_app 5
code=$?
case $code in
0) ;;
124) fail "psxpad still runs 5 s after the information box was confirmed" ;;
125) fail "Kilép showed no information box" ;;
*) fail "psxpad exited with $code" ;;
esac
wait_until 5 file_has_line "$work/sim.out" "port closed" || fail "the simulated adapter did not see the port closed"

step "passed"
result=0
