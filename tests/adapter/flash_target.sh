#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The firmware's flash target against a stand-in avrdude that records how it was called: the port
# comes from PORT, the boot loader's speed from BAUD, and without a port it refuses to run. The
# avrdude commands that the firmware's readme and docs/adapter.md give users who flash without
# the target carry the same options.
#   flash_target.sh FIRMWARE_BUILD_DIR [DOCUMENT...]
set -uo pipefail
firmware_build=${1:?firmware build folder}
shift
documents=("$@")
work=$(mktemp -d "${TMPDIR:-/tmp}/psxpad-flash.XXXXXX")
trap 'rm -rf "$work"' EXIT

cat > "$work/avrdude" << 'FAKE'
#!/bin/sh
printf '%s\n' "$@" > "$AVRDUDE_ARGS"
FAKE
chmod +x "$work/avrdude"
export AVRDUDE_ARGS=$work/args
fail() { echo "FAIL: $*"; exit 1; }
flash() { PATH="$work:$PATH" cmake --build "$firmware_build" --target flash > "$work/out" 2>&1; }

unset PORT BAUD
flash && fail "flashing without PORT succeeded"
grep -q 'PORT=/dev/ttyUSB0' "$work/out" || fail "no hint about PORT: $(cat "$work/out")"
[[ ! -e $work/args ]] || fail "avrdude was called without a port"

PORT=/dev/ttyFAKE0 flash || fail "flashing failed: $(cat "$work/out")"
hex=$firmware_build/psxpad-adapter.hex
expected=$(printf '%s\n' -p atmega328p -c arduino -P /dev/ttyFAKE0 -b 115200 -D -U "flash:w:$hex:i")
[[ $(cat "$work/args") == "$expected" ]] || fail "avrdude called with: $(tr '\n' ' ' < "$work/args")"

rm -f "$work/args"
PORT=/dev/ttyFAKE1 BAUD=57600 flash || fail "flashing at 57600 failed: $(cat "$work/out")"
grep -qx 57600 "$work/args" || fail "BAUD=57600 did not reach avrdude: $(tr '\n' ' ' < "$work/args")"
grep -qx /dev/ttyFAKE1 "$work/args" || fail "the second port did not reach avrdude"
rm -f "$work/args"
PORT=/dev/ttyFAKE2 AVRDUDE_OPTIONS="-x attempts=1 -v" flash ||
    fail "flashing with AVRDUDE_OPTIONS failed: $(cat "$work/out")"
expected=$(printf '%s\n' -p atmega328p -c arduino -P /dev/ttyFAKE2 -b 115200 -x attempts=1 -v -D \
    -U "flash:w:$hex:i")
[[ $(cat "$work/args") == "$expected" ]] ||
    fail "AVRDUDE_OPTIONS did not reach avrdude as words: $(tr '\n' ' ' < "$work/args")"
# What the target passes besides the port and the file, in its order.
target_options=$(printf '%s\n' -p atmega328p -c arduino -P PORT -b 115200 -D -U flash:w:HEX:i)
for document in "${documents[@]}"; do
    commands=$(grep -o 'avrdude[^ ]* .*-U flash:w:[^ ]*:i' "$document")
    [[ -n $commands ]] || fail "$document gives no avrdude command"
    while IFS= read -r command; do
        options=$(sed -e 's/^avrdude[^ ]* //' -e 's/^-C "[^"]*" //' <<< "$command" | tr ' ' '\n' |
            sed -e '/^-P$/{n;s/.*/PORT/}' -e 's/^flash:w:.*:i$/flash:w:HEX:i/')
        [[ $options == "$target_options" ]] ||
            fail "$document: '$command' differs from the flash target's options"
    done <<< "$commands"
done
echo "flash target calls avrdude as expected"
