#!/usr/bin/env bash
# Frames per second of the file view while it scrolls without pause through an hour-long
# 48 kHz stereo 16-bit file (made here with sox), in headless Chromium: zoomed out (the widest
# view that still scrolls, the opening width of 4500 px) and at one sample per pixel. Prints the
# machine's load before and after, since the figures depend on it. Target: 30 frames/s or more.
# Usage: bench/waveform_scroll.sh [MINUTES] [SECONDS_PER_CASE]
source "$(dirname "$0")/common.sh"
minutes=${1:-60}
seconds=${2:-10}

echo "$minutes min of 48 kHz stereo 16-bit, $seconds s per case"
page_bench waveform_scroll "$minutes" "$seconds"
