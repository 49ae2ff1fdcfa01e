#!/usr/bin/env bash
# The kernel's FFT against FFTW at 512 ... 4096 points, in one run of one program: prints each
# size's median time per transform and the ratio kernel / FFTW (below 1 is faster than FFTW).
# Repetitions of the two are interleaved at random, so drift of the machine's speed hits both.
source "$(dirname "$0")/common.sh"
bench/setup.sh
build_bench fft_bench

build/bench/fft_bench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true \
  --benchmark_format=json | python3 -c '
import json, sys
medians = {}
for b in json.load(sys.stdin)["benchmarks"]:
    if b.get("aggregate_name") == "median":
        peer, size = b["run_name"].split("/")
        medians[(peer, int(size))] = b["cpu_time"]
print("points  kernel ns  FFTW ns  ratio")
for size in sorted({s for _, s in medians}):
    ours, fftw = medians[("Kelmiro", size)], medians[("Fftw", size)]
    print(f"{size:6d} {ours:10.0f} {fftw:8.0f} {ours / fftw:6.2f}")
'
