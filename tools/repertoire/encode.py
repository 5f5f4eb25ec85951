"""From a clip's signal to its file: rate, length, level, lame, container."""

import os
import struct
import subprocess
import tempfile
import wave

import numpy as np

from . import dsp, mp3file


def _write_wav(path, x, rate, seed):
    """16-bit PCM with seeded triangular dither."""
    r = np.random.default_rng(seed)
    d = (r.random(x.shape) - r.random(x.shape)) / 32768
    pcm = np.clip(np.round((x + d) * 32767), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(2 if x.ndim == 2 else 1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm.tobytes())


def _lame_args(row):
    khz = {11025: "11.025", 22050: "22.05", 16000: "16", 24000: "24", 44100: "44.1"}[row.rate]
    mode = {"s": "s", "j": "j", "m": "m"}[row.mode]
    args = ["lame", "--quiet", "--noreplaygain", "--resample", khz, "-m", mode]
    if row.vbr and row.version == "2.5" and row.vbr[1] > 64:
        # lame stops at 64 kbit/s here: vary 32..64 without reservoir, lift later
        return args + ["-V", "2", "--vbr-new", "-b", "32", "-B", "64", "-F", "--nores"]
    if row.vbr:
        # plain VBR stays at the floor at these rates; ABR varies inside the range
        return args + ["--abr", str(row.vbr[1]), "-b", str(row.vbr[0]), "-B", str(row.vbr[1]), "-F"]
    if row.version == "2.5" and row.kbps > 64:
        # lame caps this rate at 64 kbit/s: encode without reservoir, re-head later
        return args + ["--cbr", "-b", "64", "--nores", "-t"]
    args += ["--cbr", "-b", str(row.kbps)]
    if not row.has("info"):
        args.append("-t")
    return args


def lame_encode(row, x, seed):
    with tempfile.TemporaryDirectory() as d:
        src, out = os.path.join(d, "in.wav"), os.path.join(d, "out.mp3")
        _write_wav(src, x, row.rate, seed)
        subprocess.run(_lame_args(row) + [src, out], check=True)
        data = open(out, "rb").read()
    if row.version == "2.5" and row.kbps > 64 and not row.vbr:
        data = mp3file.rebitrate(data, row.kbps)
    if row.vbr and row.version == "2.5" and row.vbr[1] > 64:
        # spread lame's rates over the row's range by rank: lowest to the floor,
        # highest to the ceiling, the rest between
        used = sorted({f.kbps for _, f in mp3file.frames(data)[1:]})
        lift = {k: 80 for k in used}
        lift[used[0]] = row.vbr[0]
        if len(used) > 2:
            lift[used[-1]] = row.vbr[1]
        data = mp3file.revbr(data, lift)
    if row.vbr and len({f.kbps for _, f in mp3file.frames(data)[1:]}) < 2:
        raise SystemExit(f"clip {row.button}: VBR stream came out at one bit rate")
    return data


def lame_decode(data):
    with tempfile.TemporaryDirectory() as d:
        p, w = os.path.join(d, "a.mp3"), os.path.join(d, "a.wav")
        open(p, "wb").write(data)
        subprocess.run(["lame", "--quiet", "--decode", p, w], check=True)
        with wave.open(w) as f:
            ch = f.getnchannels()
            pcm = np.frombuffer(f.readframes(f.getnframes()), "<i2").astype(float) / 32768
    return pcm.reshape(-1, 2) if ch == 2 else pcm


def _gapless(row):
    return row.has("info") or row.has("xing")


TARGET_LUFS = -16.0
PEAK_MAX = 10 ** (-1.1 / 20)

_offsets = {}


def length_offset(row, n):
    """Decoded samples minus source samples for an n-sample source, found by
    encoding silence (the frame count of CBR does not depend on content)."""
    if _gapless(row):
        return 0
    key = (row.version, row.rate, row.kbps, row.mode, row.has("cut"), n)
    if key not in _offsets:
        ch = 1 if row.mode == "m" else 2
        z = np.zeros((n, 2)) if ch == 2 else np.zeros(n)
        fs = mp3file.frames(lame_encode(row, z, 0))
        spf = fs[0][1].spf
        total = len(fs) * spf - (spf if row.has("cut") else 0)
        _offsets[key] = total - n
    return _offsets[key]


def decoded_length(row, stream):
    """Playing time of the encoded stream as a gapless decoder reports it."""
    fs = mp3file.frames(stream)
    spf, rate = fs[0][1].spf, fs[0][1].rate
    if not _gapless(row):
        n = len(fs) - (1 if row.has("cut") else 0)
        return n * spf / rate
    pos, f = fs[0]
    b = stream[pos:pos + f.length]
    i = max(b.find(b"Xing"), b.find(b"Info"))
    flags = struct.unpack(">I", b[i + 4:i + 8])[0]
    j = i + 8 + 4 * bool(flags & 1) + 4 * bool(flags & 2) + 100 * bool(flags & 4) + 4 * bool(flags & 8)
    dp = b[j + 21:j + 24]
    delay, padding = (dp[0] << 4) | (dp[1] >> 4), ((dp[1] & 15) << 8) | dp[2]
    return ((len(fs) - 1) * spf - delay - padding) / rate


def _as_row(row, x):
    """The signal in the row's channels and rate."""
    x = dsp.mono(x) if row.mode == "m" else dsp.stereo(x)
    if row.rate != dsp.SR:
        x = dsp.sox_fx(x, "rate -v", sr=dsp.SR, out_sr=row.rate)
    return x


# A clip sounds when it is fired: it reaches -40 dBFS within a few ms of its
# first sample. The content is cut where it first passes this lower level
# (6 dB of margin for the encoder and the final level), after which the
# fade-in reaches the audible level within its 4 ms.
ONSET_DB = -46.0


def lead_in(row, x):
    """Seconds of x (at dsp.SR) before it first passes ONSET_DB once it is
    in the row's channels and rate and at the clip's level."""
    y = dsp.level(_as_row(row, x), TARGET_LUFS, -1.6, fs=row.rate)
    peak = np.abs(y).max(axis=1) if y.ndim == 2 else np.abs(y)
    loud = np.flatnonzero(peak > 10 ** (ONSET_DB / 20))
    return loud[0] / row.rate if len(loud) else 0.0


def render(row, x, seed):
    """The clip file's bytes from a signal at dsp.SR (mono or stereo)."""
    x = _as_row(row, x)
    n = int(round(row.length * row.rate))
    src_n = n - length_offset(row, n)
    x = dsp.fit(x, src_n)
    x = x - (x.mean(axis=0) if len(x) else 0)
    # Silent for the encoder delay and one frame at the end, so a cut last
    # frame loses only silence.
    quiet = 1105 + (1152 if row.version == "1" else 576)
    x = _fades(x, row.rate, tail=quiet)
    x = dsp.level(x, TARGET_LUFS, -1.6, fs=row.rate)
    x = _fades(x, row.rate, tail=quiet)
    # The encoder's low-pass and overshoot move loudness and peaks: measure
    # the decoded clip and correct until both hold.
    ceiling = 10 ** (-1.6 / 20)
    for _ in range(6):
        stream = lame_encode(row, x, seed)
        y = lame_decode(stream)
        lu, peak = dsp.loudness(y, row.rate), np.abs(y).max()
        if abs(lu - TARGET_LUFS) <= 0.5 and peak <= PEAK_MAX:
            break
        overshoot = peak / max(np.abs(x).max(), 1e-9)
        ceiling = min(ceiling, 0.97 * PEAK_MAX / overshoot)
        x = dsp.limit(x * 10 ** ((TARGET_LUFS - lu) / 20), ceiling)
    else:
        raise SystemExit(f"clip {row.button}: {lu:.1f} LUFS, peak {20 * np.log10(peak):.1f} dBFS")
    return mp3file.assemble(row, stream), stream


def _fades(x, rate, fin=0.004, fout=0.03, tail=0):
    x = x.copy()
    if tail:
        x[len(x) - tail:] = 0
        x, rest = x[:len(x) - tail], x[len(x) - tail:]
    ni, no = min(int(fin * rate), len(x)), min(int(fout * rate), len(x))
    shape = (-1, 1) if x.ndim == 2 else (-1,)
    if ni:
        x[:ni] *= (0.5 - 0.5 * np.cos(np.linspace(0, np.pi, ni))).reshape(shape)
    if no:
        x[len(x) - no:] *= (0.5 + 0.5 * np.cos(np.linspace(0, np.pi, no))).reshape(shape)
    return np.concatenate([x, rest]) if tail else x
