#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's example sessions of psxpad-cli against the simulated adapter, run again: what the
# README shows must be what the programs print now. Only what differs from run to run is set
# aside: the port's temporary path, the seconds at the start of each answer line and the answer
# time's milliseconds. The rest, every answer, every count and every summary line, must match,
# and where the README shows `echo $?`, the exit code too.
#   check_readme_examples.sh README ADAPTER_SIM CLI WORK_DIR
set -uo pipefail
readme=$1
adapter_sim=$2
cli=$3
work=$4
rm -rf "$work"
mkdir -p "$work"
chmod 0700 "$work"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# One row per example: the simulated adapter's flags | psxpad-cli's options, as the README's
# `$ psxpad-cli OPTIONS PORT` line gives them.
examples=(
    "--report 115,90,255,191,128,128,0,128|--count 5"
    "--pressure cross=200,r2=64|--info"
    "--pressure cross=200,r2=64|--pressure --count 3"
    "--pressure cross=200,r2=64|--motors small=on,large=160 --count 3"
    "--max-clock 250000|--sweep"
    "--slots dualshock2,mouse,none,negcon|--slots --count 2"
    "--slots dualshock2,mouse,none,negcon|--slot 2 --fields --count 2"
)

# The lines after the README's `$ psxpad-cli OPTIONS /some/port` up to the next prompt or the
# block's end, then "exit N" where the README shows the exit code with `echo $?`.
readme_session() {
    awk -v options="$1" '
        function ends_block(line) { return line ~ /^\$ / || line ~ /^```/ }
        state == 0 && index($0, "$ psxpad-cli " options " ") == 1 &&
            split(substr($0, length("$ psxpad-cli " options " ") + 1), rest, " ") == 1 {
            print "port " rest[1]; state = 1; next }
        state == 1 && $0 == "$ echo $?" { state = 2; next }
        state == 1 && ends_block($0) { exit }
        state == 1 { print; next }
        state == 2 { print "exit " $0; exit }
    ' "$readme"
}
# What varies between runs, made the same on both sides.
normalise() {
    sed -E -e "s|$1|PORT|g" -e 's/^ *[0-9]+\.[0-9]{3}  /TIME  /' \
        -e 's/answer time: median [0-9.]+ ms, p99 [0-9.]+ ms, max [0-9.]+ ms/answer time: median N ms, p99 N ms, max N ms/'
}

# run_example SIM_FLAGS CLI_OPTIONS OUT: the session as the README would show it, in OUT.
run_example() {
    local sim_flags=$1 options=$2 out=$3 runtime fifo sim_pid port="" i
    runtime=$(mktemp -d "$work/runtime.XXXXXX")
    chmod 0700 "$runtime"
    # The simulator reads its keys from standard input and ends at its end: it gets a pipe that
    # stays open until the session is over.
    fifo=$runtime/keys
    mkfifo "$fifo"
    # shellcheck disable=SC2086  # the flags are words
    XDG_RUNTIME_DIR=$runtime "$adapter_sim" $sim_flags < "$fifo" > "$runtime/sim.out" \
        2> "$runtime/sim.err" &
    sim_pid=$!
    exec {keys}> "$fifo"
    # It names its port once the firmware runs and the port is announced.
    for ((i = 0; i < 300; i++)); do
        port=$(head -n 1 "$runtime/sim.out" 2> /dev/null)
        [[ -n $port ]] && break
        kill -0 "$sim_pid" 2> /dev/null || break
        sleep 0.1
    done
    if [[ -z $port ]]; then
        exec {keys}>&-
        wait "$sim_pid"
        echo "psxpad-adapter-sim $sim_flags announced no port: $(cat "$runtime/sim.err")" > "$out"
        return 1
    fi
    # shellcheck disable=SC2086  # the options are words
    "$cli" $options "$port" > "$runtime/cli.out" 2> "$runtime/cli.err"
    local code=$?
    exec {keys}>&-
    kill "$sim_pid" 2> /dev/null
    wait "$sim_pid" 2> /dev/null
    {
        normalise "$port" < "$runtime/cli.out"
        normalise "$port" < "$runtime/cli.err"
        echo "exit $code"
    } > "$out"
    # Whether a poll went unanswered in this run, which a busy machine may cause.
    grep -qE '[1-9][0-9]* unanswered|[1-9][0-9]* polls not sent' "$runtime/cli.err" && return 2
    return 0
}

for example in "${examples[@]}"; do
    sim_flags=${example%%|*}
    options=${example#*|}
    shown=$work/shown.txt
    readme_session "$options" > "$work/session.txt"
    if [[ ! -s $work/session.txt ]]; then
        fail "the README shows no session of 'psxpad-cli $options PORT'"
        continue
    fi
    readme_port=$(sed -n '1s/^port //p' "$work/session.txt")
    # The README shows standard output and standard error interleaved; they are compared apart.
    {
        sed '1d' "$work/session.txt" | grep -v -e '^psxpad-cli:' -e '^exit ' | normalise "$readme_port"
        sed '1d' "$work/session.txt" | grep '^psxpad-cli:' | normalise "$readme_port"
    } > "$shown"
    shown_exit=$(grep '^exit ' "$work/session.txt")
    # A poll that a busy machine left unanswered is not the README's fault: such a run is tried
    # again, twice at most. A README that no longer says what the programs print fails every time.
    for attempt in 1 2 3; do
        run_example "$sim_flags" "$options" "$work/printed.txt"
        result=$?
        printed_exit=$(grep '^exit ' "$work/printed.txt")
        grep -v '^exit ' "$work/printed.txt" > "$work/printed-lines.txt"
        if cmp -s "$shown" "$work/printed-lines.txt" &&
            { [[ -z $shown_exit ]] || [[ $shown_exit == "$printed_exit" ]]; }; then
            result=0
            break
        fi
        if ((result != 2)); then
            result=1
            break
        fi
        echo "note: psxpad-cli $options left a poll unanswered (attempt $attempt); trying again"
    done
    if ((result != 0)); then
        fail "the README's session of 'psxpad-cli $options' (adapter: $sim_flags) is not what the programs print:"
        diff "$shown" "$work/printed-lines.txt" | sed 's/^/    /'
        [[ -z $shown_exit || $shown_exit == "$printed_exit" ]] ||
            echo "    the README shows $shown_exit, the run ended with $printed_exit"
    fi
done

if ((failures)); then
    echo "$failures failure(s)"
    exit 1
fi
echo "PASS: ${#examples[@]} README sessions print what the README shows"
