#!/usr/bin/env bash
# Installs what is missing, builds the program optimised, in a folder of its own (the tests'
# Debug builds keep theirs), and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Said before the build, which takes minutes, rather than after it.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Tamberlo needs a graphical display, and none is set (DISPLAY is empty): run it from a desktop session." >&2
    exit 1
fi

"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build-release" -DCMAKE_BUILD_TYPE=Release -DTAMBERLO_BUILD_TESTS=OFF

exec "$root/build-release/Tamberlo"
