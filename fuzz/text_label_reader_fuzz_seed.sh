#!/usr/bin/env bash
# Seeds the text label reader's corpus with LF and CR LF lines, UTF-8 and Shift JIS labels.
set -euo pipefail
corpus=${1:?usage: text_label_reader_fuzz_seed.sh CORPUS_DIR}
printf 'x\t100\tA\tColor2\n\t-7\t\202\240\tColor3\n' >"$corpus/seed-lf"
printf 'x\t+5\t\343\201\202\tColor1\r\n\r\nx\t6\tB\tG\tH\r\n' >"$corpus/seed-crlf"
