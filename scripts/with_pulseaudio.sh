#!/usr/bin/env bash
# Runs a command with a private PulseAudio server whose default input is a 440 Hz sine at
# 44.1 kHz, for the real capture test: PortAudio's ALSA default device reaches it through the
# ALSA pulse plugin. The server runs with a fresh home and runtime folder and is stopped by its
# process id, whatever the command's outcome.
set -euo pipefail

runtime=$(mktemp -d)
pid=""
cleanup() {
  if [[ -n $pid ]]; then
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$runtime"
}
trap cleanup EXIT

cat >"$runtime/default.pa" <<'PA'
load-module module-native-protocol-unix auth-anonymous=1
load-module module-null-sink sink_name=nullsink rate=44100
load-module module-sine-source source_name=sine440 rate=44100 frequency=440
set-default-source sine440
set-default-sink nullsink
PA

HOME=$runtime XDG_RUNTIME_DIR=$runtime pulseaudio -n -F "$runtime/default.pa" --daemonize=no \
  --exit-idle-time=-1 --use-pid-file=no --log-target=stderr --log-level=error &
pid=$!
export PULSE_SERVER=unix:$runtime/pulse/native
for _ in $(seq 100); do
  pactl info >/dev/null 2>&1 && break
  kill -0 "$pid" 2>/dev/null || { echo "pulseaudio did not start" >&2; exit 1; }
  sleep 0.1
done
pactl info >/dev/null

"$@"
