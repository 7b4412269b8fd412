#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs one cross-built test program under wine, in a wine machine of its own (prefix and Xvfb)
# that is removed afterwards; CTest puts it in front of every cross-built QtTest program.
# The program's output and exit code are wine's, which passes the program's own through.
#   wine_run.sh PROGRAM.exe [arguments...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=wine_session.sh
source "$here/wine_session.sh" || exit 1
# shellcheck source-path=SCRIPTDIR source=../support/skip_or_fail.sh
source "$here/../support/skip_or_fail.sh" || exit 1

missing_tools=$(wine_missing_tools)
[[ -z $missing_tools ]] ||
    skip_or_fail "missing tools: $missing_tools (install wine wine64 xvfb xdotool)" \
        scripts/packages-windows.txt

session=$(mktemp -d "${TMPDIR:-/tmp}/psxpad-wine.XXXXXX")
chmod 0700 "$session"
trap 'wine_session_cleanup; rm -rf "$session"' EXIT
trap 'exit 1' INT TERM HUP
# Wine keeps the QT_ variables from Windows programs (a Linux Qt's settings would mislead a
# Windows Qt) and hands on WINEQT_x as QT_x: a test that asks for the headless platform keeps it.
# Taken before the session starts, which sets up Qt for the Linux programs on its screen.
for name in $(compgen -e); do
    [[ $name == QT_* ]] && export "WINE$name=${!name}"
done
wine_session_start "$session" || exit 1
program=$1
shift
# QtTest's log on stdout does not reach a Unix pipe under wine; written to a file it does.
imports=$(x86_64-w64-mingw32-objdump -p "$program" 2> /dev/null | grep 'DLL Name:')
if [[ $imports == *Qt6Test.dll* ]]; then
    log=$session/test-log.txt
    wine "$program" "$@" -o "$log,txt"
    status=$?
    cat "$log" 2> /dev/null
    exit "$status"
fi
wine "$program" "$@"
