#!/usr/bin/env bash
# Seeds the WAV reader's corpus with small files of every kind sox writes.
set -euo pipefail
corpus=${1:?usage: wav_reader_fuzz_seed.sh CORPUS_DIR}
command -v sox >/dev/null || exit 0
n=0
for format in "-b 8 -e unsigned" "-b 16 -e signed" "-b 24 -e signed" "-b 32 -e signed" \
              "-b 32 -e floating-point" "-b 64 -e floating-point" "-b 8 -e a-law" "-b 8 -e u-law"; do
  for channels in 1 2 3; do
    n=$((n + 1))
    # shellcheck disable=SC2086
    sox -n -r 8000 -c "$channels" $format "$corpus/seed-$n.wav" synth 0.003 whitenoise 2>/dev/null
  done
done
