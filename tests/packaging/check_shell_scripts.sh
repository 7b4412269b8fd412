#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every shell script of scripts/ and tests/ passes shellcheck, the files they source included.
#   check_shell_scripts.sh SOURCE_DIR
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=need_tool.sh
source "$(dirname "$0")/need_tool.sh"
need shellcheck shellcheck
cd "${1:?SOURCE_DIR}" || exit 1

# A script is known by its name, its #! line, or the directive that tells shellcheck its shell.
scripts=()
while IFS= read -r -d '' file; do
    if [[ $file == *.sh ]] || head -n 1 "$file" | grep -qE '^#!.*\b(ba)?sh\b' ||
        grep -qE '^# shellcheck shell=' "$file"; then
        scripts+=("$file")
    fi
done < <(find scripts tests -type f ! -name '*.txt' -print0 | sort -z)
if ((${#scripts[@]} < 10)); then
    echo "FAIL: only ${#scripts[@]} shell scripts found under scripts/ and tests/; the search is broken"
    exit 1
fi
if ! shellcheck -x "${scripts[@]}"; then
    echo "FAIL: shellcheck has findings in the scripts above"
    exit 1
fi
echo "${#scripts[@]} shell scripts pass shellcheck $(shellcheck --version | sed -n 's/^version: //p')"
