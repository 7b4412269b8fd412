#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs one cross-built test of the Windows line under wine, in a wine machine of its own, with
# Linux simulators as its devices: each --device starts a psxpad-sim with the given flags,
# registers its port as a wine COM port and tells the test its name in PSXPAD_TEST_<VAR>.
# --absent names a port with nothing behind it.
#   run_wine_test.sh --dlls "DIR;DIR" [--sim SIM_EXE] [--device VAR COMn "FLAGS"]...
#                    [--absent VAR COMn]... PROGRAM.exe [ARGS]
# Exit: the test's own code; 77 when a tool is missing (a failure with CI set).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../wine/wine_session.sh
source "$here/../wine/wine_session.sh" || exit 1

dlls=
sim_exe=
devices=()
while (($#)); do
    case $1 in
    --dlls) dlls=$2; shift 2 ;;
    --sim) sim_exe=$2; shift 2 ;;
    --device) devices+=("$2" "$3" "$4"); shift 4 ;;
    --absent) export "PSXPAD_TEST_$2=$3"; shift 3 ;;
    *) break ;;
    esac
done
program=${1:?program}
shift

skip() {
    echo "SKIP: $*"
    [[ -n ${CI:-} ]] && exit 1
    exit 77
}
missing=$(wine_missing_tools)
[[ -z $missing ]] || skip "missing tools: $missing (install wine wine64 xvfb xdotool)"
if ((${#devices[@]})) && [[ ! -x $sim_exe ]]; then
    skip "no Linux simulator at '$sim_exe' (build the Linux tree first)"
fi

session=$(mktemp -d "${TMPDIR:-/tmp}/psxpad-wine-line.XXXXXX")
chmod 0700 "$session"
sim_pids=()
cleanup() {
    local pid
    for pid in "${sim_pids[@]}"; do
        stop_process "$pid"
    done
    wine_session_cleanup
    rm -rf "$session"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

wine_session_start "$session" || exit 1
mkdir -m 0700 "$session/ports"
for ((i = 0; i < ${#devices[@]}; i += 3)); do
    var=${devices[i]} com=${devices[i + 1]} flags=${devices[i + 2]}
    out=$session/sim-$var.out
    # shellcheck disable=SC2086 # the flags are words
    "$sim_exe" --folder "$session/ports" --name "pad-$var" $flags < /dev/null > "$out" 2>&1 &
    sim_pids+=($!)
    if ! wait_until 10 file_has_line "$out" "$session/ports/pad-$var"; then
        echo "psxpad-sim for $var announced no port:"
        cat "$out"
        exit 1
    fi
    wine_add_port "$com" "$session/ports/pad-$var" || exit 1
    export "PSXPAD_TEST_$var=$com"
done
export WINEPATH=$dlls
# Under wine a Qt test's own output does not reach the Unix terminal; it goes to a file.
wine "$program" "$@" -o "$session/result.txt,txt"
code=$?
cat "$session/result.txt" 2> /dev/null || echo "the test wrote no results"
if ((code != 0)); then
    for out in "$session"/sim-*.out; do
        [[ -f $out ]] && { echo "--- $out"; tail -n 20 "$out"; }
    done
fi
exit "$code"
