#!/usr/bin/env bash
# Opening an hour-long file: our AddAnalysis against `sox FILE -t raw /dev/null` on the same
# 48 kHz stereo 16-bit file, made here with sox, in one run. Prints the median times, their
# ratio, and the resident memory after opening as a multiple of the raw sample data.
# Usage: bench/open_wav.sh [MINUTES] [REPETITIONS]
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-60}
repetitions=${2:-5}

cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target open_wav_bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
wav="$work/long.wav"
sox -n -r 48000 -c 2 -b 16 -e signed "$wav" synth "$((minutes * 60))" whitenoise sine 440 vol 0.5

build/bench/open_wav_bench "$wav" --benchmark_repetitions="$repetitions" \
  --benchmark_format=json >"$work/result.json"

python3 - "$work/result.json" "$minutes" <<'PY'
import json, statistics, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
def times(name):
    return [r["real_time"] for r in runs if r["run_name"].split("/")[0] == name and r["run_type"] == "iteration"]
def counter(name, key):
    return statistics.median(r[key] for r in runs
                             if r["run_name"].split("/")[0] == name and r["run_type"] == "iteration")
ours = statistics.median(times("OpenWithAddAnalysis"))
sox = statistics.median(times("SoxToDevNull"))
print(f"{sys.argv[2]} min 48 kHz stereo 16-bit, median of {len(times('SoxToDevNull'))} runs")
print(f"AddAnalysis  {ours:9.1f} ms")
print(f"sox          {sox:9.1f} ms")
print(f"time ratio (ours / sox): {ours / sox:.2f}")
print(f"resident after opening / raw PCM: {counter('OpenWithAddAnalysis', 'rss_per_pcm'):.3f}")
print(f"resident growth / raw PCM:        {counter('OpenWithAddAnalysis', 'growth_per_pcm'):.3f}")
PY
