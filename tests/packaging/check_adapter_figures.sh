#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# docs/adapter.md's tables of simulated time, held to what psxpad-adapter-figures prints for the
# firmware of this build. Simulated time does not depend on the machine: the firmware runs the
# same instructions for every poll, so each figure must be the tool's, in the document's unit
# (ms) and to the document's decimals. The rows measured against real time (the simulation's
# speed, the host's CPU, the trip through the port) vary from run to run and are left alone.
#   check_adapter_figures.sh FIGURES_TOOL DOCUMENT WORK_DIR
set -uo pipefail
tool=$1
document=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
if ! "$tool" > "$work/figures.md" 2> "$work/figures.err"; then
    echo "FAIL: $tool failed: $(cat "$work/figures.err")"
    exit 1
fi

# The rows of the tool's simulated-time tables: a label, then figures in microseconds.
simulated=$(awk '
    /simulated time, microseconds:$/ { keep = 1; next }
    /^\| Simulation speed/ { keep = 0 }
    keep && /^\| / && !/^\|---/ && !/^\| (From|Poll and|Bus clock)/ { print }
' "$work/figures.md")
rows=$(grep -c . <<< "$simulated")
if ((rows < 8)); then
    echo "FAIL: $tool printed $rows rows of simulated time, not the 8 the document quotes:"
    cat "$work/figures.md"
    exit 1
fi

failures=0
checked=0
while IFS= read -r row; do
    IFS='|' read -ra printed <<< "$row"
    label=$(sed -E 's/^ +| +$//g; s/^([0-9]+)\.0 kHz$/\1 kHz/' <<< "${printed[1]}")
    quoted_row=$(grep -F "| $label |" "$document" | head -n 1)
    if [[ -z $quoted_row ]]; then
        echo "FAIL: $(basename "$document") has no row '$label'"
        failures=$((failures + 1))
        continue
    fi
    IFS='|' read -ra quoted <<< "$quoted_row"
    if ((${#quoted[@]} != ${#printed[@]})); then
        echo "FAIL: the row '$label' has $((${#quoted[@]} - 2)) columns in the document, $((${#printed[@]} - 2)) printed"
        failures=$((failures + 1))
        continue
    fi
    for ((i = 2; i < ${#printed[@]}; i++)); do
        us=$(tr -d ' ' <<< "${printed[i]}")
        said=$(sed -E 's/^ +| +$//g' <<< "${quoted[i]}")
        [[ -z $us && -z $said ]] && continue
        value=${said% ms}
        whole=${value%.*}
        decimals=0
        [[ $value == *.* ]] && decimals=$((${#value} - ${#whole} - 1))
        expected=$(awk -v us="$us" -v d="$decimals" 'BEGIN { printf "%.*f ms", d, us / 1000 }')
        # Rounded either way at an exact half (4812.5 µs is 4.812 or 4.813 ms).
        if [[ $said != *" ms" ]] || ! awk -v q="$value" -v us="$us" -v d="$decimals" \
            'BEGIN { e = q - us / 1000; if (e < 0) e = -e; exit !(e <= 0.5 * 10 ^ -d + 1e-9) }'; then
            echo "FAIL: '$label', column $((i - 1)): the document says '$said', the firmware gives $us µs ($expected)"
            failures=$((failures + 1))
        fi
        checked=$((checked + 1))
    done
done <<< "$simulated"
# Two figures in each of the 5 answer rows and 7 in each of the 3 full-poll rows, the floor's one.
if ((checked < 20)); then
    echo "FAIL: only $checked figures were compared"
    failures=$((failures + 1))
fi
if ((failures)); then
    echo "$failures figure(s) of $(basename "$document") differ from $tool's; its output is in $work/figures.md"
    exit 1
fi
echo "PASS: $checked figures in $rows rows of simulated time in $(basename "$document") are the firmware's"
