# SPDX-License-Identifier: MIT
# The sanitizers every sanitized build uses: the whole build with PSXPAD_SANITIZE, and each
# fuzzer, which adds libFuzzer to them. Undefined behaviour stops the program, so that a test or
# a fuzzer cannot pass over it.
set(PSXPAD_SANITIZE_COMPILE_OPTIONS
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
set(PSXPAD_SANITIZE_LINK_OPTIONS -fsanitize=address,undefined)

# A libFuzzer target with the same sanitizers.
function(psxpad_sanitized_fuzzer target)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer ${PSXPAD_SANITIZE_COMPILE_OPTIONS})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer ${PSXPAD_SANITIZE_LINK_OPTIONS})
endfunction()
