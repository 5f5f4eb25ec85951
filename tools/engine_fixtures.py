#!/usr/bin/env python3
"""Writes the small MP3 fixtures of the engine tests into tests/engine/fixtures.

Each fixture is a tone of known pitch and length (a different pitch on the
right channel for stereo files, so a swapped or merged channel shows), encoded
with lame in one of the formats the board's clips use, then wrapped in the
tags, junk and tails those clips carry. manifest.txt lists, per file: name,
left Hz, right Hz, and the seconds of loud tone that lame's own decoder gets
out of the file (the tone's length, or less where the file was cut).

A second set, lengths.txt, holds a tone at every MPEG rate from 8 to 48 kHz,
each with and without the Info header: name, rate, and the tone's length in
samples (what a gapless decoder gives back from the file with the header).

Deterministic: same lame, same bytes. Run: python3 tools/engine_fixtures.py
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "engine", "fixtures")


def tone_wav(path, rate, seconds, left_hz, right_hz, channels):
    n = int(round(rate * seconds))
    fade = int(rate * 0.005)
    frames = bytearray()
    for i in range(n):
        env = min(1.0, i / fade, (n - 1 - i) / fade) if fade else 1.0
        l = 0.5 * env * math.sin(2 * math.pi * left_hz * i / rate)
        r = 0.5 * env * math.sin(2 * math.pi * right_hz * i / rate)
        frames += struct.pack("<h", int(l * 32767))
        if channels == 2:
            frames += struct.pack("<h", int(r * 32767))
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def encode(rate, channels, mode, lame_args, seconds, left_hz, right_hz):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        mp3 = os.path.join(tmp, "out.mp3")
        tone_wav(wav, rate, seconds, left_hz, right_hz, channels)
        khz = {11025: "11.025", 16000: "16", 22050: "22.05", 24000: "24", 44100: "44.1"}[rate]
        cmd = ["lame", "--quiet", "--noreplaygain", "-m", mode, "--resample", khz] + lame_args
        subprocess.run(cmd + [wav, mp3], check=True)
        with open(mp3, "rb") as f:
            return f.read()


def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def id3v2(total_size, major=3):
    """An ID3v2 tag of exactly total_size bytes: one title frame, then padding."""
    text = b"\x00fixture"
    size = len(text)
    frame_size = syncsafe(size) if major == 4 else struct.pack(">I", size)
    frame = b"TIT2" + frame_size + b"\x00\x00" + text
    body = frame + b"\x00" * (total_size - 10 - len(frame))
    assert len(body) == total_size - 10
    return b"ID3" + bytes([major, 0, 0]) + syncsafe(len(body)) + body


def id3v1():
    tag = b"TAG" + b"fixture".ljust(30, b"\x00") + b"".ljust(30, b"\x00")
    tag += b"".ljust(30, b"\x00") + b"2024" + b"".ljust(30, b"\x00") + b"\xff"
    assert len(tag) == 128
    return tag


def apev2():
    item = struct.pack("<II", 7, 0) + b"Title\x00" + b"fixture"
    items = item
    size = len(items) + 32

    def block(flags):
        return b"APETAGEX" + struct.pack("<IIII", 2000, size, 1, flags) + b"\x00" * 8

    return block(0xA0000000) + items + block(0x80000000)


def lyrics3v2():
    field = b"IND" + b"00002" + b"10" + b"LYR" + b"00007" + b"fixture"
    body = b"LYRICSBEGIN" + field
    return body + b"%06d" % len(body) + b"LYRICS200"


def junk(n):
    # Printable bytes: no 0xFF, so nothing in them looks like a frame start.
    return bytes(0x20 + (i * 37) % 90 for i in range(n))


def loud_seconds(path):
    """Seconds from the first to the last sample above 0.05, left channel, as lame decodes."""
    with tempfile.TemporaryDirectory() as tmp:
        wav_path = os.path.join(tmp, "decoded.wav")
        subprocess.run(["lame", "--quiet", "--decode", path, wav_path], check=True)
        with wave.open(wav_path, "rb") as w:
            rate, channels = w.getframerate(), w.getnchannels()
            raw = w.readframes(w.getnframes())
    samples = struct.unpack("<%dh" % (len(raw) // 2), raw)[::channels]
    loud = [i for i, s in enumerate(samples) if abs(s) > 0.05 * 32768]
    return (loud[-1] - loud[0] + 1) / rate


def frame_starts(data):
    """Offsets of the MPEG-1 Layer III frames of a bare lame file (no tags)."""
    starts, pos = [], 0
    rates = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]
    while pos + 4 <= len(data) and data[pos] == 0xFF and (data[pos + 1] & 0xFE) == 0xFA:
        bitrate = rates[data[pos + 2] >> 4] * 1000
        padding = (data[pos + 2] >> 1) & 1
        starts.append(pos)
        pos += 144 * bitrate // 44100 + padding
    return starts


def main():
    os.makedirs(OUT, exist_ok=True)
    fixtures = []

    def add(name, data, left_hz, right_hz, reference=None):
        """reference: other bytes whose decoded length the engine must match."""
        path = os.path.join(OUT, name)
        with open(path, "wb") as f:
            f.write(data)
        if reference is None:
            seconds = loud_seconds(path)
        else:
            with tempfile.TemporaryDirectory() as tmp:
                ref_path = os.path.join(tmp, "reference.mp3")
                with open(ref_path, "wb") as f:
                    f.write(reference)
                seconds = loud_seconds(ref_path)
        fixtures.append((name, left_hz, right_hz, seconds))

    # Formats: every rate, mono and stereo, CBR with and without Info, VBR with Xing.
    add("mpeg1_44100_stereo_cbr_info.mp3",
        encode(44100, 2, "s", ["-b", "128"], 0.6, 440, 660), 440, 660)
    add("mpeg1_44100_joint_cbr_noinfo.mp3",
        encode(44100, 2, "j", ["-b", "192", "-t"], 0.5, 550, 770), 550, 770)
    add("mpeg1_44100_mono_cbr.mp3",
        encode(44100, 1, "m", ["-b", "128"], 0.4, 880, 880), 880, 880)
    add("mpeg2_22050_mono_cbr_info.mp3",
        encode(22050, 1, "m", ["-b", "80"], 0.5, 500, 500), 500, 500)
    add("mpeg2_22050_joint_vbr_xing.mp3",
        encode(22050, 2, "j", ["-V", "4"], 0.5, 600, 400), 600, 400)
    add("mpeg2_24000_mono_cbr.mp3",
        encode(24000, 1, "m", ["-b", "32"], 0.6, 700, 700), 700, 700)
    add("mpeg2_16000_stereo_cbr.mp3",
        encode(16000, 2, "s", ["-b", "32"], 0.6, 330, 495), 330, 495)
    add("mpeg25_11025_mono_cbr_info.mp3",
        encode(11025, 1, "m", ["-b", "64"], 0.5, 620, 620), 620, 620)
    add("mpeg25_11025_mono_vbr_xing.mp3",
        encode(11025, 1, "m", ["-V", "6"], 0.6, 450, 450), 450, 450)
    add("mpeg25_11025_mono_24k.mp3",
        encode(11025, 1, "m", ["-b", "24"], 0.5, 300, 300), 300, 300)

    # Containers: tags in front, junk and zero runs before the first frame, tails.
    base = encode(44100, 1, "m", ["-b", "128"], 0.5, 1000, 1000)
    add("tag_id3v2.mp3", id3v2(4096) + base + id3v1(), 1000, 1000)
    add("tag_two_id3v2.mp3", id3v2(4096) + id3v2(33, major=4) + base + id3v1(),
        1000, 1000)
    add("tag_id3v2_junk197.mp3", id3v2(221) + junk(197) + base + id3v1(), 1000, 1000)
    add("lead_zeros626.mp3", b"\x00" * 626 + base, 1000, 1000)
    add("tag_id3v2_zeros417.mp3", id3v2(4096) + b"\x00" * 417 + base + id3v1(),
        1000, 1000)
    add("tail_ape_id3v1.mp3", base + apev2() + id3v1(), 1000, 1000)
    add("tail_lyrics3.mp3", base + lyrics3v2(), 1000, 1000)
    add("tail_lyrics3_ape_id3v1.mp3", base + lyrics3v2() + apev2() + id3v1(), 1000, 1000)
    # A cut last frame: the file ends 100 bytes into a frame in the middle of
    # the tone; only that frame is lost, what comes before plays.
    no_info = encode(44100, 1, "m", ["-b", "128", "-t"], 0.8, 1000, 1000)
    starts = frame_starts(no_info)
    cut = starts[len(starts) * 3 // 4]
    add("cut_last_frame.mp3", no_info[:cut + 100], 1000, 1000, reference=no_info[:cut])

    # Lengths: every MPEG rate (MPEG-2.5, 2 and 1), mono, with the Info
    # header and without (-t); 0.37 s is no whole number of frames anywhere.
    # Bitrates give frames of over 300 bytes: lame leaves the header out of
    # frames too small to hold it.
    lengths = []
    bitrates = {8000: 40, 11025: 48, 12000: 56, 16000: 80, 22050: 96, 24000: 112,
                32000: 80, 44100: 96, 48000: 112}
    for rate, kbps in bitrates.items():
        for info in (True, False):
            name = "len_%d_%s.mp3" % (rate, "info" if info else "noinfo")
            with tempfile.TemporaryDirectory() as tmp:
                wav = os.path.join(tmp, "in.wav")
                mp3 = os.path.join(tmp, "out.mp3")
                tone_wav(wav, rate, 0.37, 440, 440, 1)
                args = ["lame", "--quiet", "--noreplaygain", "-m", "m", "-b", str(kbps)]
                subprocess.run(args + ([] if info else ["-t"]) + [wav, mp3], check=True)
                with open(mp3, "rb") as f:
                    data = f.read()
            with open(os.path.join(OUT, name), "wb") as f:
                f.write(data)
            lengths.append((name, rate, int(round(rate * 0.37))))
    with open(os.path.join(OUT, "lengths.txt"), "w") as f:
        f.write("# name rate tone_samples\n")
        for name, rate, samples in lengths:
            f.write(f"{name} {rate} {samples}\n")

    with open(os.path.join(OUT, "manifest.txt"), "w") as f:
        f.write("# name left_hz right_hz seconds\n")
        for name, l, r, s in fixtures:
            f.write(f"{name} {l} {r} {s:.4f}\n")
    print(f"{len(fixtures)} fixtures in {OUT}")


if __name__ == "__main__":
    sys.exit(main())
