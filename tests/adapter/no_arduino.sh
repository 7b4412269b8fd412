#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Stands for the tests of the Arduino sketch's images in a build without arduino-builder or the
# Arduino AVR core: a skip on a developer's machine, a failure on CI, where
# scripts/packages-test.txt has installed both.
if [[ -n ${CI:-} ]]; then
    echo "FAIL: no arduino-builder or Arduino AVR core on CI (scripts/packages-test.txt lists them)"
    exit 1
fi
echo "SKIP: arduino-builder or the Arduino AVR core is missing (arduino-builder arduino-core-avr)"
exit 77
