"""The peer of analysis_bench: numpy/scipy computing the same frames as the requests.

Spectrograms: scipy.signal.stft with the same window, transform size and step, frames centred
on multiples of the step (zero boundary), then the level 10 log10 |X|^2 of every bin. Power:
numpy's windowed mean square of the same frames in dBFS. The WAV is read once, outside the
timing. Prints one JSON object: the median seconds of each case.
"""
import json
import statistics
import sys
import time

import numpy as np
from scipy.io import wavfile
from scipy.signal import stft
from scipy.signal.windows import hamming

FULL_SCALE_DB = 20 * np.log10(32768)


def samples(path):
    _, data = wavfile.read(path)
    return data.astype(np.float64)


def spectrogram(x, rate, window_ms, fft_points=1024, shift_ms=10):
    length = round(window_ms / 1000 * rate)
    step = round(shift_ms / 1000 * rate)
    window = hamming(length, sym=True)
    _, _, z = stft(x, window=window, nperseg=length, noverlap=length - step, nfft=fft_points,
                   boundary="zeros", padded=True, return_onesided=True, scaling="spectrum")
    power = np.abs(z) ** 2
    with np.errstate(divide="ignore"):
        return 10 * np.log10(power)


def power(x, rate, window_ms=25, shift_ms=10):
    length = round(window_ms / 1000 * rate)
    step = round(shift_ms / 1000 * rate)
    padded = np.concatenate([x, np.zeros(length)])
    frames = np.lib.stride_tricks.sliding_window_view(padded, length)[: len(x) : step]
    window = hamming(length, sym=True)
    mean_square = np.mean((frames * window) ** 2, axis=1)
    with np.errstate(divide="ignore"):
        return 10 * np.log10(mean_square) - FULL_SCALE_DB


def median_seconds(run, repetitions):
    times = []
    for _ in range(repetitions):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    speech10, speech60, repetitions = sys.argv[1], sys.argv[2], int(sys.argv[3])
    rate = 44100
    x10, x60 = samples(speech10), samples(speech60)
    columns = spectrogram(x10, rate, 20).shape[1]
    if columns < 1000:
        sys.exit(f"the peer made {columns} columns, not 1000")
    print(json.dumps({
        "narrow": median_seconds(lambda: spectrogram(x10, rate, 20), repetitions),
        "wide": median_seconds(lambda: spectrogram(x10, rate, 5), repetitions),
        "power": median_seconds(lambda: power(x60, rate), repetitions),
    }))


if __name__ == "__main__":
    main()
