#!/usr/bin/env bash
# Checks our own code: its format against .clang-format, and clang-tidy's checks of
# .clang-tidy over the program's sources, both with findings as errors.
#   scripts/check-code.sh [build-dir]   (a configured build folder, for its compile commands)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-$root/build}"
cd "$root"

mapfile -t formatted < <(git ls-files -- 'core/*' 'engine/*' 'results/*' 'ui/*' 'app/*' 'tests/*' 'benchmarks/*' | grep -E '\.(cpp|h)$')
echo "Format check of ${#formatted[@]} files"
clang-format --dry-run --Werror "${formatted[@]}"

[ -f "$build_dir/compile_commands.json" ] || { echo "No compile commands in $build_dir: configure it first (scripts/build.sh)." >&2; exit 1; }

mapfile -t sources < <(git ls-files -- 'core/*' 'engine/*' 'results/*' 'ui/*' 'app/*' | grep -E '\.cpp$')
echo "clang-tidy on ${#sources[@]} files"
# One file per run, as many runs at once as there are cores; xargs fails when any run does.
printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -n 1 clang-tidy --quiet -p "$build_dir"
