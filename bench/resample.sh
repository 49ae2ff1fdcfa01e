#!/usr/bin/env bash
# Sampling-rate conversion and time-scale change against sox on the same 60-second speech file
# (espeak-ng, 44100 Hz mono 16-bit, made here), in one run of one program. Prints the median
# times and the ratios ours / sox (below 1 is faster than sox).
# Usage: bench/resample.sh [REPETITIONS]
set -euo pipefail
cd "$(dirname "$0")/.."
repetitions=${1:-5}

cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target resample_bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
espeak-ng -w "$work/sentence.wav" "Speech researchers record, label and measure hours of \
spoken language, and they expect their tools to keep every sample they were given."
sox "$work/sentence.wav" -r 44100 -b 16 -e signed "$work/speech.wav" repeat 20 trim 0 60
echo "60 s of speech, $(soxi -r "$work/speech.wav") Hz, $(soxi -c "$work/speech.wav") channel"

build/bench/resample_bench "$work/speech.wav" --benchmark_repetitions="$repetitions"
