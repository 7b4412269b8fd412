# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the checks that need tools a developer's machine may lack.

# skip_or_fail REASON [PACKAGE_LIST]: ends a check that cannot run here. On a developer's machine
# it is skipped (exit 77); on CI, where the package lists are installed, it is a failure.
skip_or_fail() {
    if [[ -n ${CI:-} ]]; then
        echo "FAIL: $1 on CI${2:+ ($2 lists the packages)}"
        exit 1
    fi
    echo "SKIP: $1"
    exit 77
}
