#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every test meets CTest through psxpad_register_test (cmake/PsxpadTest.cmake), which gives it its
# label, its time-out and, sanitized, its options: a raw add_test or a test's properties set by
# hand elsewhere would miss them.
#   check_test_registration.sh SOURCE_DIR
set -uo pipefail
source_dir=$1

found=$(cd "$source_dir" && grep -rn -E '^[^#]*\b(add_test|set_tests_properties|set_property\(TEST)\b' \
    --include=CMakeLists.txt --include='*.cmake' . |
    grep -v -e '^\./cmake/PsxpadTest\.cmake:' -e '^\./build')
if [[ -n $found ]]; then
    echo "FAIL: tests registered or given properties outside psxpad_register_test:"
    echo "$found"
    exit 1
fi
echo "every test is registered through psxpad_register_test"
