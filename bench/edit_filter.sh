#!/usr/bin/env bash
# FIR filtering over 60 s of 44.1 kHz mono speech-band noise: PassFilter against sox `sinc` and a
# 1000-sample MoveingAverage against sox `fir`, in one run. Prints the medians and the ratios.
# Usage: bench/edit_filter.sh [SECONDS] [REPETITIONS]
source "$(dirname "$0")/common.sh"
seconds=${1:-60}
repetitions=${2:-5}

build_bench edit_filter_bench
wav="$work/noise.wav"
sox -n -r 44100 -c 1 -b 16 -e signed "$wav" synth "$seconds" pinknoise vol 0.5
# The moving average's coefficients: 1000 of 1/1000, as sox's fir reads them.
awk 'BEGIN { for (i = 0; i < 1000; i++) print 0.001 }' >"$work/average.txt"

echo "$seconds s of 44.1 kHz mono 16-bit"
build/bench/edit_filter_bench "$wav" "$work/average.txt" --benchmark_repetitions="$repetitions"
