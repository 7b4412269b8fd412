#!/usr/bin/env bash
# End-to-end test of the installed psxpad against psxpad-sim on a private Xvfb screen: connect
# through the drop-down list, check every button shape's colour on the screen, change the report,
# check the poll rate in the simulator's log, leave through Kilép.
#   run_e2e.sh BUILD_DIR ARTIFACT_DIR
# Exit 0 pass, 1 fail, 77 skip (a tool is missing; with CI set that is a failure instead).
set -uo pipefail

build_dir=${1:?build folder}
artifact_dir=${2:?artifact folder}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=x11_session.sh
source "$here/x11_session.sh" || exit 1

missing_tools=$(session_missing_tools)
if [[ -n $missing_tools ]]; then
    if [[ -n ${CI:-} ]]; then
        echo "FAIL: missing tools on CI: $missing_tools (scripts/packages.txt lists their packages)"
        exit 1
    fi
    echo "SKIP: missing tools: $missing_tools (install xvfb xdotool x11-apps imagemagick)"
    exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/psxpad-e2e.XXXXXX")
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
    sleep 100 > /dev/null 2>&1 &
    sleep_pid=$!
    trap 'kill "$sleep_pid"; exit' TERM
    wait "$sleep_pid" && echo "FAIL: the run took longer than 100 s" && kill -TERM $$
) &
watchdog_pid=$!

fail() {
    echo "FAIL: $*"
    exit 1
}
started=$SECONDS
step() { printf '[%3ds] %s\n' $((SECONDS - started)) "$*"; }

# The shapes of the monitor window: name, left, top, width, height (client coordinates).
declare -A shape_box=(
    [Shape1]="32 328 56 57" [Shape2]="128 328 56 57" [Shape3]="80 280 56 57" [Shape4]="80 368 56 57"
    [Shape5]="376 320 56 57" [Shape6]="504 320 56 57" [Shape7]="440 256 56 57" [Shape8]="440 384 56 57"
    [Shape9]="208 312 56 25" [Shape10]="296 312 56 25" [Shape11]="256 368 56 25"
    [Shape12]="64 200 88 33" [Shape13]="64 136 88 33" [Shape14]="424 200 88 33"
    [Shape15]="424 136 88 33" [Shape16]="64 56 24 25" [Shape17]="440 504 41 40"
    [Shape18]="100 504 41 40"
)
# Bits 0..7 of the two button bytes and the shape each one paints.
data3_shapes=(Shape9 Shape18 Shape17 Shape10 Shape3 Shape2 Shape4 Shape1)
data4_shapes=(Shape13 Shape15 Shape12 Shape14 Shape7 Shape6 Shape8 Shape5)
# The simulator's key for each of those bits, in the same order.
data3_keys=('v' 'f' 'h' 'b' '\033[A' '\033[C' '\033[B' '\033[D')
data4_keys=('2' '0' '1' '9' 't' 'o' 'x' 'q')

# Fills `expected` with red or white for each button shape, from the two button bytes.
declare -A expected
expect_buttons() {
    local data3=$1 data4=$2 bit
    expected=()
    for bit in {0..7}; do
        expected[${data3_shapes[bit]}]=$(( (data3 >> bit) & 1 ? 1 : 0 ))
        expected[${data4_shapes[bit]}]=$(( (data4 >> bit) & 1 ? 1 : 0 ))
    done
    expected[Shape11]=0
}

# Colour class of a pixel: red, white or other.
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

# Reads the centre pixel of every shape from screenshot $1 into `seen`.
declare -A seen
read_shapes() {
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
    rm -f "$raw"
}

# Compares `seen` with `expected`; prints the differences and fails when there are any.
shapes_match() {
    local name want ok=0
    mismatches=()
    for name in "${!expected[@]}"; do
        want=$([[ ${expected[$name]} == 1 ]] && echo red || echo white)
        [[ ${seen[$name]} == "$want" ]] || { mismatches+=("$name: want $want, seen ${seen[$name]}"); ok=1; }
    done
    [[ ${seen[Shape16]} == red || ${seen[Shape16]} == white ]] ||
        { mismatches+=("Shape16: want red or white, seen ${seen[Shape16]}"); ok=1; }
    return "$ok"
}

# Takes screenshots until the shapes show `expected`, for at most $2 seconds; the last one stays
# in $work/$1.png.
screen_shows_expected() {
    local png=$work/$1.png deadline=$((SECONDS + $2))
    while :; do
        screenshot_root "$png" && read_shapes "$png" && shapes_match && return 0
        ((SECONDS < deadline)) || break
        sleep 0.1
    done
    printf '  %s\n' "${mismatches[@]}"
    return 1
}

# Median gap between consecutive poll times in the log, in milliseconds; ignores the first $2
# lines (those before the interval of interest).
median_gap_ms() {
    tail -n +$(($2 + 1)) "$1" | awk 'NR > 1 { print ($1 - prev) / 1000 } { prev = $1 }' |
        sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "none"; else printf "%d\n", v[int((NR + 1) / 2)] }'
}

step "installing $build_dir into a temporary prefix"
cmake --install "$build_dir" --prefix "$work/prefix" > "$work/install.log" 2>&1 ||
    fail "cmake --install failed; see install.log"
app_exe=$work/prefix/bin/psxpad
[[ -x $app_exe ]] || fail "the install has no bin/psxpad"
sim_exe=$work/prefix/bin/psxpad-sim
if [[ ! -x $sim_exe ]]; then
    sim_exe=$build_dir/sim/psxpad-sim
    echo "note: the install has no bin/psxpad-sim; using $sim_exe"
    [[ -x $sim_exe ]] || fail "no psxpad-sim in the build either"
fi

step "starting Xvfb"
session_start_x || fail "cannot start Xvfb"
echo "  display $DISPLAY"

first_data3=149 # Select, right stick, up, left
first_data4=42  # R2, R1, circle
step "starting psxpad-sim with buttons $first_data3,$first_data4"
session_start_sim "$sim_exe" --report "115,90,$first_data3,$first_data4,128,128,128,128" \
    --log "$work/polls.log" || fail "cannot start psxpad-sim"
echo "  port $sim_port"

step "starting psxpad"
session_start_app "$app_exe" || fail "psxpad did not show its connection window"

step "choosing the port from the list and pressing Kapcsolat"
session_connect || fail "connecting failed"
[[ $monitor_w == 651 && $monitor_h == 695 ]] ||
    fail "monitor window client area is ${monitor_w}x$monitor_h, not 651x695"
echo "  monitor window at $monitor_x,$monitor_y"
wait_until 5 file_has_line "$work/sim.out" "port opened by pid $app_pid" ||
    fail "psxpad (pid $app_pid) did not open the simulated port; see sim.out"

step "checking the shapes for the first report"
expect_buttons "$first_data3" "$first_data4"
screen_shows_expected first 3 || fail "the monitor window does not show the first report; see first.png"

step "toggling every button in the simulator"
keys=
for bit in {0..7}; do keys+=${data3_keys[bit]}${data4_keys[bit]}; done
second_data3=$((first_data3 ^ 255))
second_data4=$((first_data4 ^ 255))
sim_keys "$keys"
wait_until 5 file_has_line "$work/sim.out" "^report 115,90,$second_data3,$second_data4," ||
    fail "the simulator did not take the keys; see sim.out"
changed_at=${EPOCHREALTIME//[.,]/}
expect_buttons "$second_data3" "$second_data4"
screen_shows_expected second 2 || fail "the monitor window did not follow the new report; see second.png"
echo "  followed within $(( (${EPOCHREALTIME//[.,]/} - changed_at) / 1000 )) ms"

step "checking the poll interval in the simulator's log"
sleep 1.5
polls=$(wc -l < "$work/polls.log")
((polls >= 8)) || fail "only $polls polls logged"
gap=$(median_gap_ms "$work/polls.log" 0)
echo "  $polls polls, median gap $gap ms"
if [[ $gap == none ]] || ! ((gap >= 180 && gap <= 220)); then
    fail "median poll gap $gap ms, expected 200 ± 20"
fi

step "typing 350 into SpinEdit1"
xdotool mousemove --window "$monitor_win" $((64 + 20)) $((24 + 10)) click 1
xdotool key ctrl+a
xdotool type --delay 50 350
sleep 0.5
before=$(wc -l < "$work/polls.log")
sleep 2.5
gap=$(median_gap_ms "$work/polls.log" "$before")
echo "  $(($(wc -l < "$work/polls.log") - before)) polls, median gap $gap ms"
if [[ $gap == none ]] || ! ((gap >= 330 && gap <= 370)); then
    fail "median poll gap $gap ms, expected 350 ± 20"
fi

step "pressing Kilép and confirming"
session_exit_app 5
code=$?
case $code in
0) ;;
124) fail "psxpad still runs 5 s after the information box was confirmed" ;;
125) fail "Kilép showed no information box" ;;
*) fail "psxpad exited with $code" ;;
esac
wait_until 5 file_has_line "$work/sim.out" "port closed" || fail "the simulator did not see the port closed"

step "passed"
result=0
