# Sourced by the benchmark scripts: strict mode, the repository's root as the working folder, a
# temporary folder "$work" removed on exit, and the steps the scripts share.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# build_bench TARGET: configures an optimised build and builds the one benchmark, quietly.
build_bench() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build --target "$1" >/dev/null
}

# speech_minute FILE RATE: 60 s of speech (one espeak-ng sentence repeated) at RATE Hz, mono 16-bit.
speech_minute() {
  if [[ ! -f $work/sentence.wav ]]; then
    espeak-ng -w "$work/sentence.wav" "Speech researchers record, label and measure hours of \
spoken language, and they expect their tools to keep every sample they were given."
  fi
  sox "$work/sentence.wav" -r "$2" -b 16 -e signed "$1" repeat 20 trim 0 60
}

# long_wav FILE MINUTES: MINUTES of 48 kHz stereo 16-bit sound (a tone in pink noise), as the
# page benchmarks open it.
long_wav() {
  sox -n -r 48000 -c 2 -b 16 -e signed "$1" synth "$(($2 * 60))" sine 220 pinknoise vol 0.5
}

# page_bench SCRIPT MINUTES ARGUMENT: runs the browser benchmark bench/SCRIPT.mjs with the
# program and MINUTES of long_wav, between the machine's load before and after.
page_bench() {
  scripts/setup.sh
  build_bench kelmiro
  long_wav "$work/long.wav" "$2"
  echo "load before: $(uptime)"
  node "bench/$1.mjs" build/src/kelmiro "$work/long.wav" "$3"
  echo "load after:  $(uptime)"
}
