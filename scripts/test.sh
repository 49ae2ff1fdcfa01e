#!/usr/bin/env bash
# Builds everything and runs every test: the normal build, then the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer with the server tests, then the concurrent
# tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
ctest --test-dir build --output-on-failure

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMIRO_SANITIZE=ON \
  -DKELMIRO_BENCH=OFF
cmake --build build-asan --target unit_tests server_tests
ctest --test-dir build-asan -L 'unit|server' --output-on-failure

# Tests whose names contain "Concurrent" again under ThreadSanitizer.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMIRO_TSAN=ON \
  -DKELMIRO_BENCH=OFF
cmake --build build-tsan --target unit_tests server_tests
ctest --test-dir build-tsan -R Concurrent --output-on-failure
