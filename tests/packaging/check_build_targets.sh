#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/steps.sh's build_targets, which scripts/setup --target-if-present reads, finds a target
# that a folder can build and no other, in a folder made by Ninja (as the presets make) and in one
# made by Makefiles (as a plain cmake -S . -B build makes).
#   check_build_targets.sh SOURCE_DIR WORK_DIR
set -uo pipefail
source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work/project"
# shellcheck source-path=SCRIPTDIR source=../../scripts/steps.sh
source "$source_dir/scripts/steps.sh" || exit 1
failures=0

cat > "$work/project/CMakeLists.txt" << 'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(targets C)
add_executable(present-tool main.c)
add_custom_target(present_custom COMMAND true)
if(WITH_OPTIONAL)
    add_executable(optional-tool main.c)
endif()
CMAKE
echo 'int main(void) { return 0; }' > "$work/project/main.c"

for generator in Ninja "Unix Makefiles"; do
    for optional in ON OFF; do
        dir="$work/${generator// /-}-$optional"
        if ! cmake -S "$work/project" -B "$dir" -G "$generator" -DWITH_OPTIONAL=$optional \
            > "$dir.log" 2>&1; then
            echo "FAIL: configuring for $generator failed:"
            sed 's/^/    /' "$dir.log"
            failures=$((failures + 1))
            continue
        fi
        known=$(build_targets "$dir")
        expected=(present-tool present_custom)
        [[ $optional == ON ]] && expected+=(optional-tool)
        for target in "${expected[@]}"; do
            grep -qx -- "$target" <<< "$known" ||
                { echo "FAIL: $generator, WITH_OPTIONAL=$optional: $target not found"; failures=$((failures + 1)); }
        done
        if [[ $optional == OFF ]] && grep -qx -- optional-tool <<< "$known"; then
            echo "FAIL: $generator: optional-tool found in a folder that cannot build it"
            failures=$((failures + 1))
        fi
    done
done
((failures == 0)) || exit 1
echo "build_targets reads Ninja's and Makefiles' folders alike"
