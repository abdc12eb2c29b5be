#!/usr/bin/env bash
# Installs what is missing, builds the program and every test, and runs them all:
# first a plain build, then the format and clang-tidy checks of our code, then a build with
# AddressSanitizer and UndefinedBehaviorSanitizer.
#   scripts/test.sh            both builds
#   scripts/test.sh --plain    the plain build only
#   scripts/test.sh --tsan     only the audio start-up, quit-signal, in-process JACK and results tests, built with ThreadSanitizer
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

if [ "${1:-}" = "--tsan" ]; then
    # The start-up thread and the message thread share the device manager: the start-up
    # tests show under ThreadSanitizer that they never touch it at the same time; the quit
    # signals' tests do the same for their watchdog. The program's JACK device is opened on
    # the start-up thread while JACK tells the message thread of its port connections and of
    # its server's end: the JACK tests that run the program in this process show that the
    # threads never meet. The results log hands its archive to a saver thread and reads it
    # back on a loader thread: the results tests show the same for them, but for the two
    # that walk a great many rows or numbers, which take minutes under ThreadSanitizer.
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/sanitizer/tsan.supp"
    cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=Debug -DTAMBERLO_BUILD_TESTS=ON -DTAMBERLO_SANITIZE_THREAD=ON >/dev/null
    cmake --build "$root/build-tsan" --target tamberlo_app_tests tamberlo_jack_tests tamberlo_results_tests --parallel "$(nproc)"
    scratch="$(mktemp -d)"
    status=0
    HOME="$scratch" XDG_CONFIG_HOME="$scratch/.config" \
        xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" \
        "$root/build-tsan/tests/tamberlo_app_tests" --gtest_filter='*AudioStartup*:QuitSignals.*' || status=$?
    HOME="$scratch" XDG_CONFIG_HOME="$scratch/.config" \
        xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" \
        "$root/build-tsan/tests/tamberlo_jack_tests" \
        --gtest_filter='ProgramOnJack.MeasureRtlFromTheButtonOnAJackLoop:ProgramOnJack.EndedServerEndsTheMeasurementAndResetFindsItAgain:ProgramOnJack.StoppedServerLeavesTheLogTabUsable:ProgramOnJack.PickingJackInTheSelectorFindsAServerStartedAfterTheProgram' || status=$?
    HOME="$scratch" XDG_CONFIG_HOME="$scratch/.config" \
        xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" \
        "$root/build-tsan/tests/tamberlo_results_tests" \
        --gtest_filter='-LargeArchive.*:ArchiveTextForms.DoublesAsXmlAttributesWriteThem' || status=$?
    rm -rf "$scratch"
    exit $status
fi

run_suite "$root/build" -DTAMBERLO_BUILD_TESTS=ON
"$root/scripts/check-code.sh" "$root/build"

if [ "${1:-}" != "--plain" ]; then
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:suppressions=$root/tests/sanitizer/asan.supp"
    export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/tests/sanitizer/ubsan.supp"
    run_suite "$root/build-sanitize" -DTAMBERLO_BUILD_TESTS=ON -DTAMBERLO_SANITIZE=ON
fi
