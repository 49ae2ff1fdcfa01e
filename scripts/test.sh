#!/usr/bin/env bash
# Builds everything and runs every test: the normal build, then the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
ctest --test-dir build --output-on-failure

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMIRO_SANITIZE=ON \
  -DKELMIRO_BENCH=OFF
cmake --build build-asan --target unit_tests
ctest --test-dir build-asan -L unit --output-on-failure
