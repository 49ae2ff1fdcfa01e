#!/usr/bin/env bash
# Sampling-rate conversion and time-scale change against sox on the same 60-second speech file
# (espeak-ng, 44100 Hz mono 16-bit, made here), in one run of one program. Prints the median
# times and the ratios ours / sox (below 1 is faster than sox).
# Usage: bench/resample.sh [REPETITIONS]
source "$(dirname "$0")/common.sh"
repetitions=${1:-5}

build_bench resample_bench
speech_minute "$work/speech.wav" 44100
echo "60 s of speech, $(soxi -r "$work/speech.wav") Hz, $(soxi -c "$work/speech.wav") channel"

build/bench/resample_bench "$work/speech.wav" --benchmark_repetitions="$repetitions"
