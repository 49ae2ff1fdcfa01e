#!/usr/bin/env bash
# Labelling speed in headless Chromium: 1,000 marks added (click + F9), labelled (double click,
# typing, Enter) and moved (drag) on a 10-minute 16 kHz mono file, each action timed until the
# page's next frame; then 10,000 marks on screen at once: the mark layers' drawing time and the
# frame intervals while one is dragged, and the three actions again among them. Prints the
# machine's load before and after, since the figures depend on it. Target: every action and
# every redraw within one frame at 60 frames/s (16.7 ms).
# Usage: bench/marks_labelling.sh [SESSION_MARKS]
source "$(dirname "$0")/common.sh"

scripts/setup.sh
build_bench kelmiro
sox -n -r 16000 -c 1 -b 16 -e signed "$work/talk.wav" synth 600 sine 220 pinknoise vol 0.5
cp "$work/talk.wav" "$work/many.wav"

echo "load before: $(uptime)"
node bench/marks_labelling.mjs build/src/kelmiro "$work/talk.wav" "$work/many.wav" "${1:-1000}"
echo "load after:  $(uptime)"
