# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the checks in this folder.

# need TOOL PACKAGE [required]: returns when TOOL is on PATH. A missing tool fails the check when
# it is required or on CI, and skips it (exit 77) on a developer's machine.
need() {
    command -v "$1" > /dev/null 2>&1 && return 0
    if [[ ${3:-} == required ]]; then
        echo "FAIL: $1 is missing ($2, listed in scripts/packages-test.txt)"
        exit 1
    fi
    if [[ -n ${CI:-} ]]; then
        echo "FAIL: $1 is missing on CI ($2, listed in scripts/packages-test.txt)"
        exit 1
    fi
    echo "SKIP: $1 is missing (apt-get install $2)"
    exit 77
}
