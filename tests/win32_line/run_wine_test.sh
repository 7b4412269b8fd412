#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs one cross-built test of the Windows line under wine, in a wine machine of its own, with
# Linux simulators as its devices: each --device starts a psxpad-sim with the given flags,
# registers its port as a wine COM port and tells the test its name in PSXPAD_TEST_<VAR>.
# --absent names a port with nothing behind it; --stalled VAR gives device VAR a reader that never
# reads, a simulator stopped once it has announced its port, so that its line fills and writes
# stall. With --ports-vanish a device that hangs up takes
# its COM port with it until it comes back, as an unplugged adapter's port goes on Windows,
# where the simulator's own link stays in place meanwhile, pointing at nothing. --adapter-device
# starts the simulated adapter (--adapter-sim) instead of psxpad-sim.
#   run_wine_test.sh --dlls "DIR;DIR" [--sim SIM_EXE] [--adapter-sim EXE] [--ports-vanish]
#                    [--device VAR COMn "FLAGS"]... [--adapter-device VAR COMn "FLAGS"]...
#                    [--absent VAR COMn]... [--stalled VAR]... PROGRAM.exe [ARGS]
# Exit: the test's own code; 77 when a tool is missing (a failure with CI set).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../wine_e2e/wine_session.sh
source "$here/../wine_e2e/wine_session.sh" || exit 1
# shellcheck source-path=SCRIPTDIR source=../support/skip_or_fail.sh
source "$here/../support/skip_or_fail.sh" || exit 1

dlls=
sim_exe=
adapter_sim_exe=
ports_vanish=0
devices=()
stalled=" "
while (($#)); do
    case $1 in
    --dlls) dlls=$2; shift 2 ;;
    --sim) sim_exe=$2; shift 2 ;;
    --ports-vanish) ports_vanish=1; shift ;;
    --adapter-sim) adapter_sim_exe=$2; shift 2 ;;
    --device) devices+=("$2" "$3" "$4" sim); shift 4 ;;
    --adapter-device) devices+=("$2" "$3" "$4" adapter); shift 4 ;;
    --absent) export "PSXPAD_TEST_$2=$3"; shift 3 ;;
    --stalled) stalled+="$2 "; shift 2 ;;
    *) break ;;
    esac
done
program=${1:?program}
shift

missing_tools=$(wine_missing_tools)
[[ -z $missing_tools ]] || skip_or_fail "missing tools: $missing_tools (install wine wine64 xvfb xdotool)" \
    scripts/packages-windows.txt
for ((i = 3; i < ${#devices[@]}; i += 4)); do
    if [[ ${devices[i]} == adapter && ! -x $adapter_sim_exe ]]; then
        skip_or_fail "no simulated adapter at '$adapter_sim_exe' (build the Linux tree first)"
    elif [[ ${devices[i]} == sim && ! -x $sim_exe ]]; then
        skip_or_fail "no Linux simulator at '$sim_exe' (build the Linux tree first)"
    fi
done

session=$(mktemp -d "${TMPDIR:-/tmp}/psxpad-wine-line.XXXXXX")
chmod 0700 "$session"
sim_pids=()
# shellcheck disable=SC2317  # called by the EXIT trap
cleanup() {
    local pid
    for pid in "${sim_pids[@]}"; do
        # A stopped simulator takes its TERM only once it runs again.
        kill -CONT "$pid" 2> /dev/null
        stop_process "$pid"
    done
    wine_session_cleanup
    rm -rf "$session"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# Reads a simulator's output (and copies it to OUT): LINK points at the simulator's own link (its
# first line) while the device is there. That link leaves the freed pseudo-terminal before the
# hang-up, whose number the next terminal opened on this machine gets; LINK never names it.
follow_device() {
    local out=$1 link=$2 line announced=
    while IFS= read -r line; do
        printf '%s\n' "$line" >> "$out"
        case $line in
        /*) [[ -n $announced ]] || { announced=$line; ln -sfn "$announced" "$link"; } ;;
        'hung up') rm -f "$link" ;;
        'port reopened as '*) ln -sfn "$announced" "$link" ;;
        esac
    done
}

wine_session_start "$session" || exit 1
mkdir -m 0700 "$session/ports" "$session/com"
for ((i = 0; i < ${#devices[@]}; i += 4)); do
    var=${devices[i]} com=${devices[i + 1]} flags=${devices[i + 2]}
    device_exe=$sim_exe
    [[ ${devices[i + 3]} == adapter ]] && device_exe=$adapter_sim_exe
    out=$session/sim-$var.out
    # The test may read what the device says on stderr (the motors, for one).
    export "PSXPAD_TEST_${var}_OUT=Z:$out"
    # shellcheck disable=SC2086 # the flags are words
    if ((ports_vanish)); then
        "$device_exe" --folder "$session/ports" --name "pad-$var" $flags < /dev/null \
            > >(follow_device "$out" "$session/com/$com") 2>&1 &
    else
        "$device_exe" --folder "$session/ports" --name "pad-$var" $flags < /dev/null > "$out" 2>&1 &
    fi
    sim_pids+=($!)
    if ! wait_until 10 file_has_line "$out" "$session/ports/pad-$var"; then
        echo "the device for $var announced no port:"
        cat "$out"
        exit 1
    fi
    [[ $stalled == *" $var "* ]] && kill -STOP "${sim_pids[-1]}"
    port=$session/ports/pad-$var
    if ((ports_vanish)); then
        port=$session/com/$com
        wait_until 10 test -e "$port" || { echo "no $port for $var"; exit 1; }
    fi
    wine_add_port "$com" "$port" || exit 1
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
