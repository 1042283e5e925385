#!/usr/bin/env python3
"""Synthesises the demo's sound effects as 16-bit mono WAV files into the folder given as argument.

Engine, hydraulics and pouring dirt loop without a click; track clanks and the cannon are one-shots.
The output is the same on every run (fixed seeds), so the files only change with this script.
"""
import math
import random
import struct
import sys
import wave
from pathlib import Path

RATE = 22050


def seconds(n):
    return int(round(n * RATE))


def lowpass(samples, cutoff_hz):
    """One-pole low-pass filter."""
    a = 1.0 - math.exp(-2.0 * math.pi * cutoff_hz / RATE)
    out, y = [], 0.0
    for x in samples:
        y += a * (x - y)
        out.append(y)
    return out


def bandpass(samples, centre_hz, q):
    """Two-pole resonator around centre_hz."""
    w = 2.0 * math.pi * centre_hz / RATE
    r = math.exp(-w / (2.0 * q))
    b1, b2 = 2.0 * r * math.cos(w), -r * r
    out, y1, y2 = [], 0.0, 0.0
    for x in samples:
        y = (1.0 - r) * x + b1 * y1 + b2 * y2
        out.append(y)
        y1, y2 = y, y1
    return out


def noise(rng, count):
    return [rng.uniform(-1.0, 1.0) for _ in range(count)]


def seamless(samples, length, fade):
    """Folds the `fade` samples after `length` into the start, so that the loop joins smoothly."""
    out = samples[:length]
    for i in range(fade):
        t = i / fade
        out[i] = samples[i] * t + samples[length + i] * (1.0 - t)
    return out


def mix(*tracks):
    return [sum(values) for values in zip(*tracks)]


def normalise(samples, peak=0.8):
    top = max(abs(s) for s in samples) or 1.0
    return [s * peak / top for s in samples]


def write(folder, name, samples):
    with wave.open(str(folder / name), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(round(s * 32767))) for s in normalise(samples)))


def engine(rng):
    # 45 Hz firing with its harmonics, a 7.5 Hz throb; whole cycles in 2 s, so the tonal part loops exactly.
    length, fade = seconds(2.0), seconds(0.2)
    total = length + fade
    tone = []
    for i in range(total):
        t = i / RATE
        throb = 0.8 + 0.2 * math.sin(2.0 * math.pi * 7.5 * t)
        value = sum(math.sin(2.0 * math.pi * 45.0 * k * t + k) / k ** 1.3 for k in range(1, 9))
        tone.append(value * throb)
    rumble = [0.6 * s for s in lowpass(noise(rng, total), 180.0)]
    return seamless(mix(tone, rumble), length, fade)


def hydraulic(rng):
    length, fade = seconds(2.0), seconds(0.2)
    total = length + fade
    whine = [
        (0.5 * math.sin(2.0 * math.pi * 220.0 * i / RATE) + 0.25 * math.sin(2.0 * math.pi * 330.0 * i / RATE))
        * (0.85 + 0.15 * math.sin(2.0 * math.pi * 3.0 * i / RATE))
        for i in range(total)
    ]
    hiss = [4.0 * s for s in bandpass(noise(rng, total), 1400.0, 3.0)]
    return seamless(mix(whine, hiss), length, fade)


def pouring_dirt(rng):
    # Many small grains landing over a low rustle.
    length, fade = seconds(2.0), seconds(0.2)
    total = length + fade
    grains = [0.0] * total
    for _ in range(900):
        start = rng.randrange(total)
        size = rng.uniform(0.1, 1.0)
        decay = rng.uniform(0.002, 0.008)
        for j in range(min(seconds(0.03), total - start)):
            grains[start + j] += size * rng.uniform(-1.0, 1.0) * math.exp(-j / (decay * RATE))
    grains = bandpass(grains, 2500.0, 0.8)
    rustle = [3.0 * s for s in lowpass(noise(rng, total), 400.0)]
    return seamless(mix(grains, rustle), length, fade)


def metal_track(rng, index):
    # A clank: inharmonic partials of a steel plate, each shoe a little different, and a hit at the start.
    count = seconds(0.25)
    partials = [(f * (1.0 + 0.04 * index), a, d) for f, a, d in
                ((610.0, 1.0, 0.05), (1130.0, 0.7, 0.035), (1870.0, 0.5, 0.025), (2650.0, 0.35, 0.018))]
    hit = noise(rng, count)
    samples = []
    for i in range(count):
        t = i / RATE
        ring = sum(a * math.exp(-t / d) * math.sin(2.0 * math.pi * f * t + rng.random() * 0.01)
                   for f, a, d in partials)
        samples.append(ring + 1.5 * hit[i] * math.exp(-t / 0.004))
    return samples


def cannon(rng):
    count = seconds(1.5)
    blast = lowpass(noise(rng, count), 900.0)
    samples = []
    phase = 0.0
    for i in range(count):
        t = i / RATE
        phase += 2.0 * math.pi * (38.0 + 60.0 * math.exp(-t / 0.08)) / RATE
        thump = math.sin(phase) * math.exp(-t / 0.35)
        samples.append(3.0 * blast[i] * math.exp(-t / 0.25) + thump)
    return samples


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_demo_sounds.py <output folder>")
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    write(folder, "engine.wav", engine(random.Random(1)))
    write(folder, "hydraulic.wav", hydraulic(random.Random(2)))
    write(folder, "pouringDirt.wav", pouring_dirt(random.Random(3)))
    for index in range(4):
        write(folder, "metalTrack%d.wav" % index, metal_track(random.Random(10 + index), index))
    write(folder, "cannon.wav", cannon(random.Random(4)))


if __name__ == "__main__":
    main()
