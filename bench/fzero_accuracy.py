#!/usr/bin/env python3
"""Accuracy of our F0 and formants against ground truth, side by side with Praat.

Synthetic vowels with known F0 contours (steady and gliding, 80 ... 400 Hz) and known formants
are made here: a glottal pulse train through a cascade of resonators, between digital silence
and a stretch of noise (unvoiced). Each file is analysed by ours (fzero_formant_bench --tracks:
ExportFZeroFile with 75 ... 450 Hz and 10 ms, ExportFormantFile with the view's defaults) and by
Praat (To Pitch (ac) with the same range and step, To Formant (burg) with 5 formants below
5500 Hz, 25 ms, 5 ms). Frames within 30 ms of a voicing boundary are not scored.

Reported per tool: the gross pitch error rate (voiced frames of both truth and estimate that are
more than 20 % off), the mean absolute error in cents of the other such frames, the voicing
decision error rate over all scored frames, and the mean absolute error of F1, F2 and F3 (Hz)
over voiced frames that have the formant (with the share of frames that lack it).

Usage: bench/fzero_accuracy.py BENCH_BINARY TRACKS.praat [RATE]
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave

VOWELS = {  # (frequency, bandwidth) of F1 ... F5
    "a": [(730, 90), (1090, 110), (2440, 170), (3500, 250), (4500, 300)],
    "i": [(270, 60), (2290, 100), (3010, 150), (3700, 250), (4500, 300)],
    "u": [(300, 60), (870, 80), (2240, 140), (3400, 250), (4500, 300)],
    "e": [(530, 70), (1840, 100), (2480, 140), (3600, 250), (4500, 300)],
    "o": [(570, 80), (840, 90), (2410, 150), (3400, 250), (4500, 300)],
}
CONTOURS = {  # F0 at the vowel's start and end (exponential glide between)
    "steady": [(80, 80), (120, 120), (200, 200), (300, 300), (400, 400)],
    "gliding": [(80, 160), (120, 240), (200, 400), (400, 200), (150, 90)],
}
SILENCE, NOISE, VOWEL, TAIL = 0.3, 0.2, 1.2, 0.3  # seconds
VOICED_FROM = SILENCE + NOISE
VOICED_TO = VOICED_FROM + VOWEL
MARGIN = 0.03


def f0_at(t, start, end):
    x = (t - VOICED_FROM) / VOWEL
    return start * (end / start) ** x


def synthesise(path, rate, vowel, start, end, seed):
    rng = random.Random(seed)
    n = int((SILENCE + NOISE + VOWEL + TAIL) * rate)
    source = [0.0] * n
    # Pulses at the F0's phase crossings, each split between two samples (fractional place).
    phase = 0.0
    first, last = int(VOICED_FROM * rate), int(VOICED_TO * rate)
    for i in range(first, last):
        step = f0_at(i / rate, start, end) / rate
        if phase + step >= 1:
            frac = (1 - phase) / step
            source[i] += 1 - frac
            if i + 1 < n:
                source[i + 1] += frac
            phase += step - 1
        else:
            phase += step
    # Glottal tilt.
    y = 0.0
    for i in range(n):
        y = source[i] + 0.95 * y
        source[i] = y
    for frequency, bandwidth in VOWELS[vowel]:
        r = math.exp(-math.pi * bandwidth / rate)
        c = 2 * r * math.cos(2 * math.pi * frequency / rate)
        y1 = y2 = 0.0
        for i in range(n):
            out = source[i] + c * y1 - r * r * y2
            y2, y1 = y1, out
            source[i] = out
    peak = max(abs(v) for v in source) or 1
    samples = [v / peak * 16000 for v in source]
    for i in range(int(SILENCE * rate), first):  # the unvoiced stretch
        samples[i] = rng.gauss(0, 1500)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(max(-32768, min(32767, round(v)))))
                               for v in samples))


def scored(t):
    return abs(t - VOICED_FROM) > MARGIN and abs(t - VOICED_TO) > MARGIN and t >= 0


def truth_voiced(t):
    return VOICED_FROM <= t < VOICED_TO


def ours_tracks(binary, wav, work):
    fz, fm = os.path.join(work, "fz.txt"), os.path.join(work, "fm.txt")
    subprocess.run([binary, "--tracks", wav, fz, fm], check=True)
    pitch = []
    for line in open(fz):
        t, f, kind = line.split("\t")
        pitch.append((int(t) / 1000, float(f) if int(kind) == 1 else 0.0))
    formants = []
    for line in open(fm, newline="").read().split("\r\n")[4:]:
        if line:
            fields = line.split("\t")
            formants.append((int(fields[0]) / 1000, [float(v) for v in fields[1:4]]))
    return pitch, formants


def praat_tracks(script, wav):
    def table(what):
        out = subprocess.run(["praat", "--run", script, wav, what], check=True,
                             capture_output=True, text=True).stdout
        return [[float(v) for v in line.split("\t")] for line in out.splitlines() if line]
    pitch = [(row[0], row[1]) for row in table("pitch-table")]
    formants = [(row[0], row[1:4]) for row in table("formant-table")]
    return pitch, formants


class Score:
    def __init__(self):
        self.both = self.gross = self.frames = self.voicing = 0
        self.cents = []
        self.formant_error = [[], [], []]
        self.formant_missing = [0, 0, 0]
        self.formant_frames = 0

    def add_pitch(self, pitch, start, end):
        for t, f in pitch:
            if not scored(t):
                continue
            self.frames += 1
            voiced = truth_voiced(t)
            self.voicing += voiced != (f > 0)
            if voiced and f > 0:
                self.both += 1
                truth = f0_at(t, start, end)
                if abs(f - truth) > 0.2 * truth:
                    self.gross += 1
                else:
                    self.cents.append(abs(1200 * math.log2(f / truth)))

    def add_formants(self, formants, vowel):
        for t, values in formants:
            if not (scored(t) and truth_voiced(t)):
                continue
            self.formant_frames += 1
            for k in range(3):
                if values[k] > 0:
                    self.formant_error[k].append(abs(values[k] - VOWELS[vowel][k][0]))
                else:
                    self.formant_missing[k] += 1

    def row(self, label):
        def mean(values):
            return sum(values) / len(values) if values else float("nan")
        gpe = 100 * self.gross / max(self.both, 1)
        vde = 100 * self.voicing / max(self.frames, 1)
        formants = "  ".join(
            f"{mean(self.formant_error[k]):6.1f} ({100 * self.formant_missing[k] / max(self.formant_frames, 1):4.1f}%)"
            for k in range(3))
        return f"{label:18s} {gpe:6.2f} {mean(self.cents):9.2f} {vde:7.2f}   {formants}"


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    binary, script = sys.argv[1], sys.argv[2]
    rate = int(sys.argv[3]) if len(sys.argv) == 4 else 16000
    scores = {}
    with tempfile.TemporaryDirectory() as work:
        seed = 0
        for group, contours in CONTOURS.items():
            for start, end in contours:
                for vowel in VOWELS:
                    seed += 1
                    wav = os.path.join(work, f"{vowel}{start}-{end}.wav")
                    synthesise(wav, rate, vowel, start, end, seed)
                    for tool, tracks in (("ours", ours_tracks(binary, wav, work)),
                                         ("Praat", praat_tracks(script, wav))):
                        for key in ((tool, group), (tool, "all")):
                            score = scores.setdefault(key, Score())
                            score.add_pitch(tracks[0], start, end)
                            score.add_formants(tracks[1], vowel)
    print(f"{len(VOWELS) * sum(len(c) for c in CONTOURS.values())} synthetic vowels at {rate} Hz")
    print(f"{'':18s} {'GPE %':>6s} {'cents':>9s} {'VDE %':>7s}   "
          f"{'F1 MAE Hz (missing)':>20s}  {'F2':>15s}  {'F3':>15s}")
    for group in list(CONTOURS) + ["all"]:
        for tool in ("ours", "Praat"):
            print(scores[(tool, group)].row(f"{tool} {group}"))


if __name__ == "__main__":
    main()
