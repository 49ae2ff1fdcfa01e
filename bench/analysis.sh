#!/usr/bin/env bash
# The spectrograms of 10 s and the power contour of 60 s of 44.1 kHz speech (espeak-ng) as whole
# requests, next to numpy/scipy computing the same frames, in one run: prints each case's median
# wall-clock time and the ratio ours / peer (below 1 is faster than the peer). Our requests also
# draw the image or the polyline and fill the stream; the peer stops at the levels.
source "$(dirname "$0")/common.sh"
bench/setup.sh
build_bench analysis_bench

espeak-ng -s 150 -w "$work/voice.wav" \
  "The quick brown fox jumps over the lazy dog while the speech researcher measures formants,
   pitch and power of every utterance in the recording, one after another, all day long."
# Repeated to length at 44.1 kHz, 16-bit mono.
sox "$work/voice.wav" -r 44100 -b 16 "$work/voice44.wav"
sox "$work/voice44.wav" "$work/speech10.wav" repeat 9 trim 0 10
sox "$work/voice44.wav" "$work/speech60.wav" repeat 59 trim 0 60

# Debian's python, which has python3-scipy (a python earlier on PATH may not).
python=/usr/bin/python3
repetitions=9
export KELMIRO_BENCH_SPEECH10="$work/speech10.wav" KELMIRO_BENCH_SPEECH60="$work/speech60.wav"
build/bench/analysis_bench --benchmark_repetitions=$repetitions \
  --benchmark_report_aggregates_only=true --benchmark_format=json >"$work/ours.json"
# numpy's BLAS threads are not used by these cases; OpenBLAS tuning variables stay as they are.
"$python" bench/analysis_peer.py "$work/speech10.wav" "$work/speech60.wav" $repetitions \
  >"$work/peer.json"

"$python" - "$work/ours.json" "$work/peer.json" <<'PY'
import json, sys
ours = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        name = b["run_name"]
        case = "narrow" if "/narrow" in name else "wide" if "/wide" in name else "power"
        ours[case] = b["real_time"] / 1000  # ms to s
peer = json.load(open(sys.argv[2]))
labels = {"narrow": "narrow-band spectrogram, 10 s, 1000 columns",
          "wide": "wide-band spectrogram, 10 s, 1000 columns",
          "power": "power contour, 60 s, 6000 frames"}
print(f"{'case':46s} {'ours ms':>8s} {'scipy ms':>9s} {'ratio':>6s}")
for case, label in labels.items():
    print(f"{label:46s} {ours[case] * 1000:8.2f} {peer[case] * 1000:9.2f} {ours[case] / peer[case]:6.2f}")
PY
