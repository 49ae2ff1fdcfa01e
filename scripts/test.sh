#!/usr/bin/env bash
# Builds everything and runs every test: the normal build, then the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer with the server tests, then the concurrent
# tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# The back end's includes point down its layers (src/include_rules.txt).
scripts/check_includes.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
# Two at a time: most tests wait on a server or a browser as much as they compute.
ctest --test-dir build --output-on-failure -j2

# The sanitizer builds are for finding faults, not for speed: -O1 and line tables only build
# in about half the time.
sanitizer_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
  -DKELMIRO_BENCH=OFF)
cmake -S . -B build-asan -G Ninja "${sanitizer_flags[@]}" -DKELMIRO_SANITIZE=ON
cmake --build build-asan --target unit_tests server_tests
ctest --test-dir build-asan -L 'unit|server' --output-on-failure

# Tests whose names contain "Concurrent" again under ThreadSanitizer.
cmake -S . -B build-tsan -G Ninja "${sanitizer_flags[@]}" -DKELMIRO_TSAN=ON
cmake --build build-tsan --target unit_tests server_tests
ctest --test-dir build-tsan -R Concurrent --output-on-failure
