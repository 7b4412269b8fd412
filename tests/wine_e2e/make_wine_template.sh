#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the wine prefix that every test under wine in this run starts from (wine_session.sh
# copies it when PSXPAD_WINE_TEMPLATE names it), so that wineboot runs once rather than once per
# test. Made beside TEMPLATE_DIR and moved into place whole: a run that finds the folder finds a
# finished prefix. Made anew each run, so that it is always the installed wine's.
#   make_wine_template.sh TEMPLATE_DIR
# Exit 0 made, 1 failed, 77 skip (a tool is missing; with CI set that is a failure instead).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
template=${1:?template folder}
# shellcheck source-path=SCRIPTDIR source=wine_session.sh
source "$here/wine_session.sh" || exit 1

missing_tools=$(wine_missing_tools)
if [[ -n $missing_tools ]]; then
    echo "SKIP: missing tools: $missing_tools (install wine wine64 xvfb xdotool)"
    [[ -n ${CI:-} ]] && exit 1
    exit 77
fi

mkdir -p "$(dirname "$template")"
session=$(mktemp -d "$template.new.XXXXXX")
chmod 0700 "$session"
trap 'wine_session_cleanup; rm -rf "$session"' EXIT
trap 'exit 1' INT TERM HUP
# The template is what a test would have made itself.
unset PSXPAD_WINE_TEMPLATE
begun=$SECONDS
wine_session_start "$session" || { cat "$session/wineboot.log" 2> /dev/null; exit 1; }
wine_session_cleanup
rm -rf "$template"
mv "$session/prefix" "$template" || exit 1
echo "wine prefix made in $((SECONDS - begun)) s: $template ($(du -sh "$template" | cut -f1))"
