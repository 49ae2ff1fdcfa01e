#!/usr/bin/env bash
# Opening an hour-long 48 kHz stereo 16-bit file (made here with sox) in the page, in headless
# Chromium: the time from the click that opens it to the first painted waveform, split into the
# back end's open (AddAnalysis and GetNumOfFrames) and what the page adds until the waveform is
# on screen (target: under 200 ms). Prints the machine's load, since the figures depend on it.
# Usage: bench/page_open.sh [MINUTES] [REPETITIONS]
source "$(dirname "$0")/common.sh"
minutes=${1:-60}
repetitions=${2:-5}

echo "$minutes min of 48 kHz stereo 16-bit, $repetitions openings"
page_bench page_open "$minutes" "$repetitions"
