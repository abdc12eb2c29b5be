#!/usr/bin/env bash
# Installs what is missing, builds the program and every test, and runs them all:
# first a plain build, then the format and clang-tidy checks of our code, then a build with
# AddressSanitizer and UndefinedBehaviorSanitizer.
#   scripts/test.sh            both builds
#   scripts/test.sh --plain    the plain build only
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$root/scripts/setup.sh"

run_suite() {
    local build_dir="$1"
    shift
    "$root/scripts/build.sh" "$build_dir" "$@"
    # Every test program makes its own temporary HOME; these keep anything run outside it away from the user's files too.
    local scratch
    scratch="$(mktemp -d)"
    local status=0
    HOME="$scratch" XDG_CONFIG_HOME="$scratch/.config" \
        xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" \
        ctest --test-dir "$build_dir" --output-on-failure --no-tests=error --parallel "$(nproc)" --timeout 900 || status=$?
    rm -rf "$scratch"
    return $status
}

run_suite "$root/build" -DTAMBERLO_BUILD_TESTS=ON
"$root/scripts/check-code.sh" "$root/build"

if [ "${1:-}" != "--plain" ]; then
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:suppressions=$root/tests/sanitizer/asan.supp"
    export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/tests/sanitizer/ubsan.supp"
    run_suite "$root/build-sanitize" -DTAMBERLO_BUILD_TESTS=ON -DTAMBERLO_SANITIZE=ON
fi
