#!/usr/bin/env bash
# Opening an hour-long file: our AddAnalysis against `sox FILE -t raw /dev/null` on the same
# 48 kHz stereo 16-bit file, made here with sox, in one run. Prints the median times, their
# ratio, and the resident memory after opening as a multiple of the raw sample data.
# Usage: bench/open_wav.sh [MINUTES] [REPETITIONS]
source "$(dirname "$0")/common.sh"
minutes=${1:-60}
repetitions=${2:-5}

build_bench open_wav_bench
wav="$work/long.wav"
sox -n -r 48000 -c 2 -b 16 -e signed "$wav" synth "$((minutes * 60))" whitenoise sine 440 vol 0.5

echo "$minutes min of 48 kHz stereo 16-bit"
build/bench/open_wav_bench "$wav" --benchmark_repetitions="$repetitions"
