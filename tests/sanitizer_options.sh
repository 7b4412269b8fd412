# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# The sanitizers' run-time options, for every sanitized test (cmake/PsxpadTest.cmake reads these
# lines) and the fuzzer (scripts/fuzz sources them): stop at the first error, with its stack;
# report leaks, uses of a returned frame and string functions reading past their bounds.
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
