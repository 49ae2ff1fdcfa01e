#!/usr/bin/env bash
# Builds the application and starts it; arguments go to the program (WAV files to open).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target kelmiro
exec build/src/kelmiro "$@"
