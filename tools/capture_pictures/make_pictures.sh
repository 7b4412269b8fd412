#!/bin/bash
# SPDX-License-Identifier: MIT
# The pictures of docs/diagnosis.md, from captures of the firmware on the simulated board:
#   tools/capture_pictures/make_pictures.sh BUILD_DIR OUT_DIR
# BUILD_DIR holds psxpad-adapter-sim, psxpad-cli and psxpad-capture-picture (cmake --build
# --preset default --target psxpad-adapter-sim psxpad-cli psxpad-capture-picture).
set -euo pipefail

build=${1:?usage: make_pictures.sh BUILD_DIR OUT_DIR}
out=${2:?usage: make_pictures.sh BUILD_DIR OUT_DIR}
work=$(mktemp -d)
sim_pid=
cleanup() {
    if [[ -n $sim_pid ]]; then
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$out"
# Select and R2 pressed, the sticks off centre: data bytes that are not the pull-up's FF, so that
# where the pad stops driving DATA shows.
report=115,90,254,253,1,2,3,4

# capture NAME TITLE SIM_ARGUMENTS...: the first exchange of a capture, drawn as OUT/NAME.png,
# and the capture's table beside it as OUT/NAME.txt.
capture() {
    local name=$1 title=$2
    shift 2
    "$build/adapter/psxpad-adapter-sim" --folder "$work/ports" --name "$name" \
        --report "$report" "$@" \
        >"$work/$name.port" 2>"$work/$name.err" </dev/null &
    sim_pid=$!
    for _ in $(seq 100); do
        [[ -s $work/$name.port ]] && break
        sleep 0.1
    done
    "$build/cli/psxpad-cli" --capture "$work/$name.vcd" "$(head -n 1 "$work/$name.port")"
    kill "$sim_pid"
    wait "$sim_pid" 2>/dev/null || true
    sim_pid=
    QT_QPA_PLATFORM=offscreen "$build/tools/capture_pictures/psxpad-capture-picture" \
        "$work/$name.vcd" 1 "$out/$name.png" "$title"
    cp "$work/$name.vcd.txt" "$out/$name.txt"
}

capture sound "A sound DualShock 2 in analog mode: 9 bytes, an ACK after each but the last"
capture late-ack "A slow pad: every ACK 40 µs after its byte (psxpad-adapter-sim --ack-delay 40)" \
    --ack-delay 40
capture missing-5a "A missing 0x5A: the byte after the ID reads FF, the adapter stops there" \
    --fault drop-5a
capture short "A short answer: the pad lets go after two data bytes, DATA and ACK stay high" \
    --fault short
