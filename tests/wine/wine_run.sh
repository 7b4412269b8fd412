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

missing=$(wine_missing_tools)
if [[ -n $missing ]]; then
    echo "SKIP: missing tools: $missing (install wine wine64 xvfb xdotool)"
    [[ -n ${CI:-} ]] && exit 1
    exit 77
fi

session=$(mktemp -d "${TMPDIR:-/tmp}/psxpad-wine.XXXXXX")
chmod 0700 "$session"
trap 'wine_session_cleanup; rm -rf "$session"' EXIT
trap 'exit 1' INT TERM HUP
# The session clears Qt's platform choice, which is for the Linux programs; a test that asks
# for the headless platform keeps it.
platform=${QT_QPA_PLATFORM:-}
wine_session_start "$session" || exit 1
[[ -n $platform ]] && export QT_QPA_PLATFORM=$platform
wine "$@"
