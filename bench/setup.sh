#!/usr/bin/env bash
# Installs the peers the benchmarks compare against (not needed to build or test). Idempotent.
set -euo pipefail
exec "$(dirname "$0")/../scripts/setup.sh" libfftw3-dev python3-scipy praat
