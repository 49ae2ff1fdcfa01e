#!/usr/bin/env bash
# F0 and formants of 60 s of speech (espeak-ng, made here) at 16000 and 44100 Hz against Praat's
# To Pitch (ac) and To Formant (burg) on the same files, in one run of one program per rate.
# Prints the median times and the ratios ours / Praat (below 1 is faster than Praat).
# Usage: bench/fzero_formant.sh [REPETITIONS]
source "$(dirname "$0")/common.sh"
repetitions=${1:-3}

bench/setup.sh
build_bench fzero_formant_bench
for rate in 16000 44100; do
  speech_minute "$work/speech$rate.wav" "$rate"
  echo "60 s of speech, $rate Hz, 1 channel"
  build/bench/fzero_formant_bench "$work/speech$rate.wav" bench/tracks.praat \
    --benchmark_repetitions="$repetitions"
  echo
done
