"""Short generated tones, encoded to MP3 with Debian's lame.

Each sound is a WAV made here (16-bit mono, 44.1 kHz) from its kind and a pitch taken from its
file name, piped through `lame`. lame's output depends only on its input and options, so the
pack stays byte for byte the same from run to run.
"""

import concurrent.futures
import io
import math
import os
import struct
import subprocess
import wave
import zlib

RATE = 44100
_SCALE = [261.63, 293.66, 329.63, 392.00, 440.00, 523.25, 587.33, 659.25]

# kind -> (seconds, description of the tone)
KINDS = {
    "effect": 0.25,
    "voice": 0.6,
    "loop": 2.0,
    "music": 4.0,
}


def samples(name, kind):
    """The tone of a file as a list of 16-bit sample values."""
    seconds = KINDS[kind]
    count = int(RATE * seconds)
    digest = zlib.crc32(name.encode("utf-8"))
    base = _SCALE[digest % len(_SCALE)]
    out = []
    if kind == "music":
        notes = [_SCALE[(digest + step * 2) % len(_SCALE)] for step in range(8)]
        note_length = count // len(notes)
        for i in range(count):
            freq = notes[min(i // note_length, len(notes) - 1)]
            local = (i % note_length) / note_length
            out.append(0.25 * math.sin(2 * math.pi * freq * i / RATE) * (1 - 0.6 * local))
    else:
        for i in range(count):
            t = i / RATE
            if kind == "voice":
                freq = base * (1 + 0.03 * math.sin(2 * math.pi * 6 * t))
            elif kind == "loop":
                freq = base * (1 + 0.25 * (i * 4 // count % 2))
            else:
                freq = base * 2 * (1 + t)
            envelope = min(1.0, i / 200.0, (count - i) / 400.0)
            out.append(0.3 * envelope * math.sin(2 * math.pi * freq * t))
    return [int(v * 32767) for v in out]


def wav_bytes(values):
    buffer = io.BytesIO()
    with wave.open(buffer, "wb") as writer:
        writer.setnchannels(1)
        writer.setsampwidth(2)
        writer.setframerate(RATE)
        writer.writeframes(struct.pack("<%dh" % len(values), *values))
    return buffer.getvalue()


def encode(name, kind):
    """MP3 bytes of one sound."""
    wav = wav_bytes(samples(name, kind))
    result = subprocess.run(
        ["lame", "--quiet", "--nohist", "--noreplaygain", "-m", "m", "-b", "64", "-", "-"],
        input=wav, stdout=subprocess.PIPE, check=True)
    return result.stdout


def encode_all(sounds):
    """{path: mp3 bytes} for {path: kind}, made in parallel worker processes."""
    items = sorted(sounds.items())
    with concurrent.futures.ProcessPoolExecutor(max_workers=workers()) as pool:
        results = pool.map(encode, [p for p, _ in items], [k for _, k in items], chunksize=4)
        return dict(zip([p for p, _ in items], results))


def workers():
    return max(1, min(16, os.cpu_count() or 1))
