#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a file through the validator a desktop or a distribution uses, and fails on anything it
# reports, hints and notes included.
#   check_metadata.sh desktop FILE | appstream FILE [VERSION [SCREENSHOT_DIR]] | man PAGE...
# With a VERSION, the metainfo's newest release must be that version: the one set in CMake.
set -uo pipefail
kind=$1
shift

# shellcheck source-path=SCRIPTDIR source=need_tool.sh
source "${BASH_SOURCE[0]%/*}/need_tool.sh"

case $kind in
desktop)
    need desktop-file-validate desktop-file-utils
    out=$(desktop-file-validate "$1" 2>&1)
    status=$?
    ;;
appstream)
    need appstreamcli appstream
    # --pedantic reports everything; a clean file leaves only the success line.
    out=$(LC_ALL=C.UTF-8 appstreamcli validate --no-net --pedantic --no-color "$1" 2>&1)
    status=$?
    # The success line starts with a check mark, or a stand-in for it in a plain locale.
    out=$(grep -v -e '^.\{0,3\} *Validation was successful\.$' -e '^$' <<< "$out")
    if (($# > 1)); then
        newest=$(grep -o -m1 '<release version="[^"]*"' "$1" | cut -d'"' -f2)
        [[ $newest == "$2" ]] || out+=$'\n'"newest release is \"$newest\", the project is $2"
    fi
    # The sizes the metainfo gives its screenshots are those of the pictures it names.
    if (($# > 2)); then
        shots=0
        while IFS='|' read -r width height name; do
            shots=$((shots + 1))
            size=$(file -b "$3/$name" 2> /dev/null | grep -oE '[0-9]+ x [0-9]+')
            [[ $size == "$width x $height" ]] ||
                out+=$'\n'"the metainfo gives $name as ${width}x$height, the picture is ${size:-missing}"
        done < <(grep -oE '<image type="source" width="[0-9]+" height="[0-9]+">[^<]*' "$1" |
            sed -E 's|.*width="([0-9]+)" height="([0-9]+)">.*/([^/]+)$|\1\|\2\|\3|')
        ((shots > 0)) || out+=$'\n'"the metainfo names no screenshot"
    fi
    ;;
man)
    need man man-db
    (($#)) || { echo "FAIL: no man pages given"; exit 1; }
    out=
    status=0
    for page in "$@"; do
        # man -l renders the page as a user sees it; --warnings lets groff say what it would
        # otherwise hide.
        page_out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 > /dev/null) || status=1
        [[ -n $page_out ]] && out+="$page: $page_out"$'\n'
        # The pages take the version from the build; a placeholder left means a page was not.
        if grep -q '@[A-Z_]*@' "$page"; then
            out+="$page: a build placeholder is left in it"$'\n'
        fi
        lines=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2> /dev/null | wc -l)
        if ((lines < 20)); then
            out+="$page: renders as $lines lines only"$'\n'
        fi
    done
    ;;
*)
    echo "usage: check_metadata.sh desktop FILE | appstream FILE | man PAGE..."
    exit 2
    ;;
esac

if ((status != 0)) || [[ -n $out ]]; then
    echo "FAIL: $kind validation (exit $status):"
    printf '%s\n' "$out"
    exit 1
fi
echo "PASS: $kind: $*"
