#!/usr/bin/env bash
# Seeds the XMK and XK2 reader's corpus with the formats' worked examples.
set -euo pipefail
corpus=${1:?usage: xk_reader_fuzz_seed.sh CORPUS_DIR}
tail='\1\0\0\0\1\0\0\0\1\0\200>\0\0\20\0\2\0\0\0\1\1G'
printf "XMRK\1\0\0\0$tail\364\1\0\0\0\0\0\0\1A" >"$corpus/seed-xmk"
printf "XMRK\2\0\0\0$tail\377\377\1\0\364\1\0\0\0\0\0\0\1A" >"$corpus/seed-xk2"
