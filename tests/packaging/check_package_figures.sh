#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The sizes that the README quotes for the Windows packages, held to the files the build made:
# the zip, the installer, psxpad-cli.exe and the installed folder (the zip's files unpacked).
# Each quoted figure is in kB or MB of 1,000 and must lie within 10 % of the file's size, so
# that a program or a package that grew or shrank shows here rather than in a user's download.
#   check_package_figures.sh README ZIP SETUP_EXE
set -uo pipefail
readme=$1
zip=$2
setup=$3
fail() {
    echo "FAIL: $*"
    exit 1
}
command -v unzip > /dev/null 2>&1 || fail "unzip is missing (scripts/packages-windows.txt)"
[[ -f $zip && -f $setup ]] || fail "build the packages first (scripts/windows): no $zip or $setup"

# The README's sentence: "The packages: the zip N MB, the installer N MB (LZMA), `psxpad-cli.exe`
# N kB (with `psxpad-report.exe`, N kB, ...), ...; installed, N MB".
sentence=$(tr '\n' ' ' < "$readme" | grep -oE 'The packages: the zip [^;]*; installed, [0-9.]+ MB')
[[ -n $sentence ]] || fail "the README has no sentence 'The packages: the zip N MB, ...; installed, N MB'"
quoted() { grep -oE "$1 \(?[0-9.]+ (kB|MB)" <<< "$sentence" | grep -oE '[0-9.]+ (kB|MB)$'; }
size_in_zip() { unzip -Z1 "$zip" | grep -m 1 "/$1\$" | xargs -r -I{} unzip -p "$zip" {} | wc -c; }
cli_size=$(size_in_zip 'psxpad-cli\.exe')
report_size=$(size_in_zip 'psxpad-report\.exe')
installed=$(unzip -Zt "$zip" | grep -oE '[0-9]+ bytes uncompressed' | grep -oE '^[0-9]+')
failures=0
check() { # WHAT QUOTED BYTES
    local value unit factor
    read -r value unit <<< "$2"
    [[ -n $value ]] || { echo "FAIL: the README quotes no size for $1"; failures=$((failures + 1)); return; }
    factor=1000
    [[ $unit == MB ]] && factor=1000000
    if ! awk -v q="$value" -v f="$factor" -v b="$3" 'BEGIN { exit !(q * f >= b * 0.9 && q * f <= b * 1.1) }'; then
        echo "FAIL: the README quotes $2 for $1, which is $3 bytes ($(awk -v b="$3" -v f="$factor" -v u="$unit" 'BEGIN { printf "%.1f %s", b / f, u }'))"
        failures=$((failures + 1))
    else
        echo "$1: quoted $2, is $3 bytes"
    fi
}
check "the zip" "$(quoted 'the zip')" "$(wc -c < "$zip")"
check "the installer" "$(quoted 'the installer')" "$(wc -c < "$setup")"
# shellcheck disable=SC2016  # the README's code marks, matched as written
check "psxpad-cli.exe" "$(quoted '`psxpad-cli.exe`')" "$cli_size"
# shellcheck disable=SC2016
check "psxpad-report.exe" "$(quoted '`psxpad-report.exe`,')" "$report_size"
check "the installed folder" "$(quoted 'installed,')" "$installed"
((failures == 0)) || exit 1
echo "PASS: the README's package sizes are the files'"
