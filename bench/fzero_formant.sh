#!/usr/bin/env bash
# F0 and formants of 60 s of speech (espeak-ng, made here) at 16000 and 44100 Hz against Praat's
# To Pitch (ac) and To Formant (burg) on the same files, in one run of one program per rate.
# Prints the median times and the ratios ours / Praat (below 1 is faster than Praat).
# Usage: bench/fzero_formant.sh [REPETITIONS]
set -euo pipefail
cd "$(dirname "$0")/.."
repetitions=${1:-3}

cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target fzero_formant_bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
espeak-ng -w "$work/sentence.wav" "Speech researchers record, label and measure hours of \
spoken language, and they expect their tools to keep every sample they were given."
for rate in 16000 44100; do
  sox "$work/sentence.wav" -r "$rate" -b 16 -e signed "$work/speech$rate.wav" repeat 20 trim 0 60
  echo "60 s of speech, $rate Hz, 1 channel"
  build/bench/fzero_formant_bench "$work/speech$rate.wav" bench/tracks.praat \
    --benchmark_repetitions="$repetitions"
  echo
done
