#!/usr/bin/env bash
# Configures and builds into a build folder, a Debug build unless the options name another type:
#   scripts/build.sh [build-dir] [extra cmake options...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-$root/build}"
shift || true

cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Debug "$@" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
