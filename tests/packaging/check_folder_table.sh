#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's table of folders names every top-level folder of the source, and no folder that is
# not there: a newcomer reads it as the map.
#   check_folder_table.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
readme=$source_dir/README.md

# The folders the source holds: git's tracked files where there is a work tree (build folders and
# other untracked ones stay out), the folders themselves in a copy without one. Hidden ones
# (.reuse, .ci) are for tools.
if git -C "$source_dir" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    present=$(git -C "$source_dir" ls-files --cached --others --exclude-standard |
        sed -n 's|^\([^./][^/]*\)/.*|\1|p' | sort -u)
else
    present=$(cd "$source_dir" && for d in */; do echo "${d%/}"; done | grep -v '^build' | sort -u)
fi
# The table's first column: | `name/` | what it holds |, after the "## Folders" heading.
# shellcheck disable=SC2016  # Markdown's backticks, not a command
listed=$(sed -n '/^## Folders$/,/^## /p' "$readme" | sed -n 's/^| `\([^`/]*\)\/` |.*/\1/p' | sort -u)
if [[ -z $listed ]]; then
    echo "FAIL: no table of folders under \"## Folders\" in $readme"
    exit 1
fi

status=0
while IFS= read -r name; do
    [[ -n $name ]] || continue
    echo "FAIL: $name/ is not in the README's table of folders"
    status=1
done < <(comm -23 <(echo "$present") <(echo "$listed"))
while IFS= read -r name; do
    [[ -n $name ]] || continue
    echo "FAIL: the README's table of folders names $name/, which is not in the source"
    status=1
done < <(comm -13 <(echo "$present") <(echo "$listed"))
((status == 0)) && echo "the README's table names all $(wc -l <<< "$present") top-level folders"
exit "$status"
