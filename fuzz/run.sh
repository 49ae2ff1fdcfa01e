#!/usr/bin/env bash
# Builds and runs one libFuzzer target: fuzz/run.sh TARGET [SECONDS]
# TARGET is the name of a fuzz/*_fuzz.cpp file without its extension (wav_reader_fuzz).
# The corpus lives in fuzz/corpus-TARGET (not committed); when fuzz/TARGET_seed.sh exists it is
# run first with that folder as its argument to add seed inputs. Crashes are written to
# fuzz/corpus-TARGET-crashes. Runs single-threaded; prints libFuzzer's final statistics.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:?usage: fuzz/run.sh TARGET [SECONDS]}
seconds=${2:-600}
[[ -f "fuzz/$target.cpp" ]] || { echo "no fuzz/$target.cpp" >&2; exit 2; }

CXX=clang++-19 CC=clang-19 cmake -S . -B build-fuzz -G Ninja -DKELMIRO_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --target "$target"

corpus="fuzz/corpus-$target"
crashes="fuzz/corpus-$target-crashes"
mkdir -p "$corpus" "$crashes"
if [[ -x "fuzz/${target}_seed.sh" ]]; then
  "fuzz/${target}_seed.sh" "$corpus"
fi

"build-fuzz/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 \
  -max_len=65536 -artifact_prefix="$crashes/" "$corpus"
