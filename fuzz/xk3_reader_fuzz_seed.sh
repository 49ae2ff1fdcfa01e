#!/usr/bin/env bash
# Seeds the XK3 reader's corpus with the format's worked example (one group, one mark).
set -euo pipefail
corpus=${1:?usage: xk3_reader_fuzz_seed.sh CORPUS_DIR}
printf 'XMRK\0\0\1\0\20\0\0\0\1\0\0\0\1\0\0\0\1\0\200>\0\0\20\0\0\0' >"$corpus/seed-example"
printf '\5\0\0\0\0\0\0\0\1\6\0Color1' >>"$corpus/seed-example"
printf '\20\0\0\0\350\3\0\0\0\0\0\0\0\0\0\0\0\0\0\0\1\0A' >>"$corpus/seed-example"
