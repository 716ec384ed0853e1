#!/usr/bin/env python3
"""Makes the demo sounds of the test installation: a short synthesised music loop with a sampler
("smpl") loop, and a jingle, as RIFF/WAVE files scrambled with the launcher's one-byte content
scrambler, stored as Bin/etc0000.bin and Bin/etc0001.bin.

  make_sounds.py install DIR          DIR/Bin/etc0000.bin (music), DIR/Bin/etc0001.bin (jingle)
  make_sounds.py wave OUT [options]   one test file: --seconds, --loop START END COUNT (in
                                      samples), --plain (not scrambled), --rate, --no-smpl

Only the Python standard library is used. The scrambler key is read from src/config/Scramble.h
so the files always match the launcher's reader.
"""
import argparse
import math
import os
import re
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SCRAMBLE_H = os.path.join(HERE, "..", "..", "src", "config", "Scramble.h")


def key_byte(header=SCRAMBLE_H):
    with open(header, encoding="utf-8") as f:
        m = re.search(r"kKeyByte\s*=\s*(0[xX][0-9a-fA-F]+|\d+)", f.read())
    if not m:
        sys.exit("make_sounds: no kKeyByte in " + header)
    return int(m.group(1), 0)


def scramble(data, key):
    # Zero bytes and bytes equal to the key stay; every other byte is XOR-ed with the key.
    table = bytes(b if b in (0, key) else b ^ key for b in range(256))
    return bytes(data).translate(table)


def chunk(cid, body):
    pad = b"\0" if len(body) % 2 else b""
    return cid + struct.pack("<I", len(body)) + body + pad


def smpl_chunk(rate, start, end, count):
    header = struct.pack("<9I", 0, 0, round(1e9 / rate), 60, 0, 0, 0, 1, 0)
    loop = struct.pack("<6I", 0, 0, start, end, 0, count)
    return chunk(b"smpl", header + loop)


def riff_wave(frames, rate, loop=None, title=None):
    """frames: list of (left, right) floats in -1..1. loop: (start, end, count) in samples."""
    channels, bits = 2, 16
    block = channels * bits // 8
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * block, block, bits)
    pcm = bytearray()
    for left, right in frames:
        pcm += struct.pack("<hh", int(max(-1.0, min(1.0, left)) * 32000), int(max(-1.0, min(1.0, right)) * 32000))
    body = b"WAVE" + chunk(b"fmt ", fmt)
    if title:
        # An odd-sized text: readers must skip the pad byte after it.
        info = b"INFO" + chunk(b"INAM", title.encode("ascii") + b"\0")
        body += chunk(b"LIST", info)
    body += chunk(b"data", bytes(pcm))
    if loop:
        body += smpl_chunk(rate, *loop)
    return chunk(b"RIFF", body)


def note(freq, t, length):
    """A soft plucked tone: a few harmonics under a quick attack and an exponential decay."""
    if t < 0 or t >= length:
        return 0.0
    env = min(1.0, t / 0.01) * math.exp(-3.0 * t / length)
    w = 2 * math.pi * freq * t
    return env * (math.sin(w) + 0.3 * math.sin(2 * w) + 0.1 * math.sin(3 * w)) / 1.4


def midi(n):
    return 440.0 * 2 ** ((n - 69) / 12)


def music(rate, seconds=None):
    """An intro bar, a four-bar loop of a pentatonic tune over a bass line, and a short ending."""
    beat = 0.25  # 240 beats a minute in eighths
    tune = [69, 72, 74, 76, 79, 76, 74, 72, 69, 67, 69, 72, 74, 72, 69, 67]
    bass = [45, 45, 43, 43, 41, 41, 43, 43]
    loop_beats = len(tune)
    intro_beats, end_beats = 4, 4
    total = (intro_beats + loop_beats + end_beats) * beat
    if seconds:
        total = seconds
    frames = []
    for i in range(int(total * rate)):
        t = i / rate
        b = int(t / beat)
        tb = t - b * beat
        lb = b - intro_beats
        left = right = 0.0
        if 0 <= lb < loop_beats:
            m = note(midi(tune[lb]), tb, beat * 1.5)
            left += 0.5 * m
            right += 0.35 * m
            bb = lb // 2
            bt = t - (intro_beats + bb * 2) * beat
            bs = note(midi(bass[bb % len(bass)]), bt, beat * 2)
            left += 0.25 * bs
            right += 0.4 * bs
        elif lb < 0:
            m = note(midi([57, 60, 64, 67][b]), tb, beat)
            left += 0.3 * m
            right += 0.3 * m
        else:
            e = t - (intro_beats + loop_beats) * beat
            m = note(midi(57), e, end_beats * beat)
            left += 0.4 * m
            right += 0.4 * m
        frames.append((left, right))
    start = intro_beats * int(beat * rate)
    end = (intro_beats + loop_beats) * int(beat * rate) - 1  # the last sample of the loop
    return frames, (start, min(end, len(frames) - 1))


def jingle(rate):
    """A rising arpeggio ending on a held chord, about 1.5 s."""
    steps = [(0.00, 72), (0.12, 76), (0.24, 79), (0.36, 84)]
    chord = [72, 76, 79, 84]
    frames = []
    for i in range(int(1.5 * rate)):
        t = i / rate
        v = sum(note(midi(n), t - s, 0.3) for s, n in steps)
        v += sum(0.3 * note(midi(n), t - 0.5, 1.0) for n in chord)
        frames.append((0.45 * v, 0.45 * v))
    return frames


def write(path, data):
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--key-header", default=SCRAMBLE_H, help="Scramble.h holding kKeyByte")
    sub = ap.add_subparsers(dest="cmd", required=True)
    inst = sub.add_parser("install")
    inst.add_argument("dir")
    inst.add_argument("--plain", action="store_true", help="also write music.wav and jingle.wav")
    one = sub.add_parser("wave")
    one.add_argument("out")
    one.add_argument("--seconds", type=float, default=None)
    one.add_argument("--rate", type=int, default=44100)
    one.add_argument("--loop", type=int, nargs=3, metavar=("START", "END", "COUNT"))
    one.add_argument("--no-smpl", action="store_true")
    one.add_argument("--plain", action="store_true")
    a = ap.parse_args(argv)
    key = key_byte(a.key_header)
    if a.cmd == "install":
        rate = 44100
        frames, (start, end) = music(rate)
        song = riff_wave(frames, rate, (start, end, 0), "Valmora launcher demo loop")
        jin = riff_wave(jingle(rate), rate)
        write(os.path.join(a.dir, "Bin", "etc0000.bin"), scramble(song, key))
        write(os.path.join(a.dir, "Bin", "etc0001.bin"), scramble(jin, key))
        if a.plain:
            write(os.path.join(a.dir, "music.wav"), song)
            write(os.path.join(a.dir, "jingle.wav"), jin)
    else:
        frames, (start, end) = music(a.rate, a.seconds)
        loop = None if a.no_smpl else tuple(a.loop) if a.loop else (start, end, 0)
        data = riff_wave(frames, a.rate, loop)
        write(a.out, data if a.plain else scramble(data, key))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
