# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2034,SC2016,SC2154
# What the end-to-end tests share on top of x11_session.sh: their run folder and its clean-up,
# where the programs come from, how they are started and connected, and how the button shapes
# of the monitor window are read off the screen. Each test keeps its own scenario.
#
# Sourced with the test's own arguments, BUILD_DIR ARTIFACT_DIR; the caller then calls e2e_begin.

build_dir=${1:?build folder}
artifact_dir=${2:?artifact folder}
# shellcheck source-path=SCRIPTDIR source=x11_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x11_session.sh" || exit 1
session_load_facts || exit 1
# What start_and_connect_app passes to psxpad; a test sets it before.
app_arguments=()
# shellcheck source-path=SCRIPTDIR source=../support/skip_or_fail.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/skip_or_fail.sh" || exit 1

# shape_box (name: left, top, width, height in the client area), data3_shapes and data4_shapes
# (the shape of each bit of the two button bytes) and data3_keys and data4_keys (the simulator's
# key for each of those bits) come from window_facts.sh.

# A point in SpinEdit1's text, left of its arrows, as "x y" in the monitor window.
spin_edit_point() {
    local left top height
    read -r left top _ height <<< "${form2_box[SpinEdit1]}"
    echo "$((left + 20)) $((top + height / 2))"
}

fail() {
    echo "FAIL: $*"
    exit 1
}

require_session_tools() {
    local missing
    missing=$(session_missing_tools)
    [[ -z $missing ]] || skip_or_fail "missing tools: $missing (install xvfb xdotool x11-apps imagemagick)" \
        scripts/packages.txt
}

# Skips, or fails on CI, unless the build has the simulated adapter, which needs the AVR
# toolchain and simavr.
require_adapter_sim() {
    [[ -x $build_dir/adapter/psxpad-adapter-sim ]] ||
        skip_or_fail "no simulated adapter in the build (the AVR toolchain or simavr is missing)" \
            scripts/packages.txt
}

# Sets app_exe and sim_exe to the programs of the build folder; fails when they are not built.
require_built_programs() {
    app_exe=$build_dir/app/psxpad
    sim_exe=$build_dir/sim/psxpad-sim
    [[ -x $app_exe && -x $sim_exe ]] || { echo "FAIL: build psxpad and psxpad-sim first"; exit 1; }
}

# Makes the run folder `work`, arranges for it to be removed on success and kept as
# artifact_dir on failure, and ends the run after $2 seconds, before CTest's own time-out would
# kill this shell without letting it clean up.
#   e2e_begin NAME SECONDS
e2e_begin() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
    chmod 0700 "$work"
    result=1
    trap e2e_finish EXIT
    trap 'exit' INT TERM HUP
    local limit=$2
    (
        sleep "$limit" > /dev/null 2>&1 &
        sleep_pid=$!
        trap 'kill "$sleep_pid"; exit' TERM
        wait "$sleep_pid" && echo "FAIL: the run took longer than $limit s" && kill -TERM $$
    ) &
    watchdog_pid=$!
    started=$SECONDS
}

e2e_finish() {
    kill "$watchdog_pid" 2> /dev/null
    session_cleanup
    if ((result == 0)); then
        rm -rf "$work"
    else
        rm -rf "$artifact_dir"
        mkdir -p "$(dirname "$artifact_dir")"
        rm -rf "$work/prefix" "$work/runtime" "$work/sim.keys" "$work/frame.xwd"
        mv "$work" "$artifact_dir"
        echo "Screenshots and logs kept in $artifact_dir"
    fi
    exit "$result"
}

step() { printf '[%3ds] %s\n' $((SECONDS - started)) "$*"; }

# Installs the build into $work/prefix, as a user would get it; sets app_exe.
install_build() {
    step "installing $build_dir into a temporary prefix"
    cmake --install "$build_dir" --prefix "$work/prefix" > "$work/install.log" 2>&1 ||
        fail "cmake --install failed; see install.log"
    app_exe=$work/prefix/bin/psxpad
    [[ -x $app_exe ]] || fail "the install has no bin/psxpad"
}

start_screen() {
    step "starting Xvfb"
    session_start_x || fail "cannot start Xvfb"
    echo "  display $DISPLAY"
}

# Starts psxpad, picks the simulated port from ComboBox1 and presses Kapcsolat.
start_and_connect_app() {
    step "starting psxpad"
    session_start_app "$app_exe" "${app_arguments[@]}" ||
        fail "psxpad did not show its connection window"
    step "choosing the port from the list and pressing Kapcsolat"
    session_connect || fail "connecting failed"
    echo "  monitor window at $monitor_x,$monitor_y"
}

# Fails unless the simulator says, within $1 seconds, that psxpad holds its port.
port_opened_by_app() {
    wait_until "$1" file_has_line "$work/sim.out" "port opened by pid $app_pid" ||
        fail "psxpad (pid $app_pid) did not open the simulated port; see sim.out"
}

# Starts the simulated device, the program $1 with the arguments that follow, and prints the
# port it announced; fails when it announces none.
start_device() {
    session_start_sim "$@" || fail "cannot start $(basename "$1"); see sim.out"
    echo "  port $sim_port"
}

# Fails unless psxpad ends within $1 seconds, and with 0; $2 says after what.
app_ends_cleanly() {
    local name code=0
    name=$(basename "$app_exe")
    wait_until "$1" eval '! kill -0 "$app_pid" 2> /dev/null' || fail "$name still runs $1 s after $2"
    wait "$app_pid" || code=$?
    app_pid=
    ((code == 0)) || fail "$name exited with $code"
}

# Presses Kilép, confirms, and fails unless psxpad ends cleanly within $1 seconds.
leave_through_kilep() {
    local limit=$1 name
    name=$(basename "$app_exe")
    step "pressing Kilép and confirming"
    session_exit_app "$limit"
    local code=$?
    case $code in
    0) ;;
    124) fail "$name still runs $limit s after the information box was confirmed" ;;
    125) fail "Kilép showed no information box" ;;
    *) fail "$name exited with $code" ;;
    esac
}

# Fails unless the simulated device says, within $1 seconds, that its port was closed.
port_closed_by_app() {
    wait_until "$1" file_has_line "$work/sim.out" "port closed" ||
        fail "the simulated device did not see its port closed; see sim.out"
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

# Fails unless every shape shows the button bytes $2 and $3 within $4 seconds; the last
# screenshot stays in $work/$1.png.
every_shape_shows() {
    expect_buttons "$2" "$3"
    screen_until "$1" "$4" shapes_match ||
        fail "the monitor window does not show the buttons $2,$3; see $1.png"
}

# Toggles every button in the simulator, whose report starts with "$1" (its first two bytes) and
# then the button bytes $2 and $3, and fails unless every shape follows within $4 seconds. Sets
# data3 and data4 to the new button bytes.
toggle_every_button() {
    local keys='' bit toggled_at
    data3=$(($2 ^ 255)) data4=$(($3 ^ 255))
    for bit in {0..7}; do keys+=${data3_keys[bit]}${data4_keys[bit]}; done
    sim_keys "$keys"
    wait_until 5 file_has_line "$work/sim.out" "^report $1,$data3,$data4," ||
        fail "the simulator did not take the keys; see sim.out"
    toggled_at=$(now_us)
    every_shape_shows toggled "$data3" "$data4" "$4"
    echo "  followed within $((($(now_us) - toggled_at) / 1000)) ms"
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

# Takes screenshots until the command that follows holds, for at most $2 seconds; the last
# screenshot stays in $work/$1.png. Each one is read by the function named in screen_reader.
screen_reader=read_shapes
screen_until() {
    local png=$work/$1.png deadline=$((SECONDS + $2))
    shift 2
    while :; do
        mismatches=()
        screenshot_root "$png" && "$screen_reader" "$png" && "$@" && return 0
        ((SECONDS < deadline)) || break
        sleep 0.1
    done
    printf '  %s\n' "${mismatches[@]}"
    return 1
}

# Counts the placements of the screen tests that keep a window off the screen.
problems=0
# placement_ok NAME X Y W H AREA_X AREA_Y AREA_W AREA_H [SEED_X SEED_Y]: the window lies inside
# the area (one larger than it scrolls inside one that fits), and stands at the seed position
# when one is given. Each fault counts in `problems`.
placement_ok() {
    local name=$1 x=$2 y=$3 w=$4 h=$5 ax=$6 ay=$7 aw=$8 ah=$9
    echo "  $name at $x,$y, ${w}x$h in the area ${aw}x$ah at $ax,$ay"
    if ((x < ax || x + w > ax + aw)); then
        echo "  FAIL: $name's left edge $x and width $w do not keep it in the area"
        problems=$((problems + 1))
    fi
    if ((y < ay || y + h > ay + ah)); then
        echo "  FAIL: $name's top edge $y and height $h do not keep it in the area"
        problems=$((problems + 1))
    fi
    if (($# == 11)) && [[ "$x,$y" != "${10},${11}" ]]; then
        echo "  FAIL: $name is at $x,$y, not at its seed position ${10},${11}, where it fits"
        problems=$((problems + 1))
    fi
}
# inside NAME WINDOW SCREEN_W SCREEN_H [SEED_X SEED_Y]: placement_ok for an X window on the whole
# screen (with no window manager an X window has no frame).
inside() {
    local name=$1 win=$2 screen_w=$3 screen_h=$4 geometry
    shift 4
    geometry=$(xdotool getwindowgeometry --shell "$win")
    placement_ok "$name" "$(sed -n 's/^X=//p' <<< "$geometry")" "$(sed -n 's/^Y=//p' <<< "$geometry")" \
        "$(sed -n 's/^WIDTH=//p' <<< "$geometry")" "$(sed -n 's/^HEIGHT=//p' <<< "$geometry")" \
        0 0 "$screen_w" "$screen_h" "$@"
}
# kilep_reached SCALE: scrolls the monitor window to its bottom with the wheel, as a user would
# reach Kilép on a screen too small for it, clicks Kilép where it then stands and waits for the
# information box. The contents then end at the window's bottom, or a horizontal scroll bar's
# breadth above it: the click goes 4 px below Kilép's top, inside it either way.
kilep_reached() {
    local scale=$1 left top width form_h client_h x y
    read -r left top width _ <<< "${form2_box[Button1]}"
    read -r _ _ _ form_h <<< "${form2_box[TForm2]}"
    client_h=$(xdotool getwindowgeometry --shell "$monitor_win" | sed -n 's/^HEIGHT=//p')
    # A place on the window's background, where no box takes the wheel for itself.
    xdotool mousemove --window "$monitor_win" "$(awk -v s="$scale" 'BEGIN { print int(300 * s) }')" \
        "$(awk -v s="$scale" 'BEGIN { print int(100 * s) }')"
    xdotool click --repeat 40 --delay 10 5
    sleep 0.3
    x=$(awk -v s="$scale" -v l="$left" -v w="$width" 'BEGIN { print int((l + w / 2) * s) }')
    y=$(awk -v s="$scale" -v t="$top" -v f="$form_h" -v c="$client_h" \
        'BEGIN { y = int((t + 4) * s); if (c < f * s) y = int(c - (f - t - 4) * s); print y }')
    xdotool mousemove --window "$monitor_win" "$x" "$y" click 1
    [[ -n $(await_window 10 --name '^Information$') ]]
}
