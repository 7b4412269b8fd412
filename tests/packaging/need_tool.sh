# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the checks in this folder.
# shellcheck source-path=SCRIPTDIR source=../support/skip_or_fail.sh
source "${BASH_SOURCE[0]%/*}/../support/skip_or_fail.sh" || exit 1

# need TOOL PACKAGE [required]: returns when TOOL is on PATH. A missing tool fails the check when
# it is required or on CI, and skips it (exit 77) on a developer's machine.
need() {
    command -v "$1" > /dev/null 2>&1 && return 0
    if [[ ${3:-} == required ]]; then
        echo "FAIL: $1 is missing ($2, listed in scripts/packages-test.txt)"
        exit 1
    fi
    skip_or_fail "$1 is missing (apt-get install $2)" scripts/packages-test.txt
}
