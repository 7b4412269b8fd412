#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a test of the build carries none of the known labels: a selection by label, such as
# the quick loop without the soak, would silently leave it out or take it in.
#   check_test_labels.sh BUILD_DIR LABEL_PATTERN
set -uo pipefail
build_dir=$1
pattern=$2

if ! listing=$(ctest --test-dir "$build_dir" -N -LE "$pattern" 2>&1); then
    echo "FAIL: ctest could not list the tests: $listing"
    exit 1
fi
unlabelled=$(sed -n 's/^ *Test *#[0-9]*: *//p' <<< "$listing")
if [[ -n $unlabelled ]]; then
    echo "FAIL: tests without one of the labels $pattern:"
    while IFS= read -r name; do
        echo "    $name"
    done <<< "$unlabelled"
    exit 1
fi
total=$(ctest --test-dir "$build_dir" -N | sed -n 's/^Total Tests: *//p')
echo "every test carries a known label ($total tests)"
