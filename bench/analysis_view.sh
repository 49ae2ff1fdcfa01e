#!/usr/bin/env bash
# Time from a scroll or a zoom to the analysis panel fully redrawn on screen, in each mode, for
# 10 s of 44.1 kHz speech (espeak-ng) in headless Chromium; F0 and formants both computed afresh
# (caches cleared) and from their caches; and from a cursor move to the short-time spectrum
# redrawn. Each with the back end's share (its requests under way) and the machine's load
# before and after, since the figures depend on it.
# Usage: bench/analysis_view.sh [REPETITIONS]
source "$(dirname "$0")/common.sh"
repetitions=${1:-9}

scripts/setup.sh
build_bench kelmiro
speech_minute "$work/minute.wav" 44100
wav="$work/speech10.wav"
sox "$work/minute.wav" "$wav" trim 0 10

echo "10 s of 44.1 kHz mono 16-bit speech, $repetitions repetitions a case"
echo "load before: $(uptime)"
node bench/analysis_view.mjs build/src/kelmiro "$wav" "$repetitions"
echo "load after:  $(uptime)"
