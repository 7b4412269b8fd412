#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Stands for the simulated adapter's tests in a build without the AVR toolchain or simavr: a skip
# on a developer's machine, a failure on CI, where scripts/packages.txt has installed both.
if [[ -n ${CI:-} ]]; then
    echo "FAIL: no AVR toolchain or simavr on CI (scripts/packages.txt lists them)"
    exit 1
fi
echo "SKIP: the AVR toolchain or simavr is missing"
exit 77
