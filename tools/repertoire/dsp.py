"""Signal building blocks: numpy synthesis, sox effects, espeak-ng speech,
loudness measurement (ITU-R BS.1770 K-weighting with gating) and a limiter.

Signals are float64 numpy arrays at SR, shape (n,) mono or (n, 2) stereo.
Randomness comes only from generators seeded by the caller.
"""

import os
import subprocess
import tempfile

import numpy as np

SR = 44100


def rng(seed):
    return np.random.default_rng(seed)


def t_axis(dur, sr=SR):
    return np.arange(int(round(dur * sr))) / sr


def silence(dur):
    return np.zeros(int(round(dur * SR)))


def mono(x):
    return x.mean(axis=1) if x.ndim == 2 else x


def stereo(x, pan=0.0):
    """Mono to stereo with a constant-power pan (-1 left .. 1 right)."""
    if x.ndim == 2:
        return x
    a = (pan + 1) * np.pi / 4
    return np.stack([x * np.cos(a), x * np.sin(a)], axis=1) * np.sqrt(2)


def fit(x, n):
    """Trims or zero-pads to n samples."""
    if len(x) >= n:
        return x[:n]
    pad = np.zeros((n - len(x),) + x.shape[1:])
    return np.concatenate([x, pad])


def mix(n, *parts):
    """Sums (offset_seconds, signal) parts into a buffer of n samples; mono
    parts go to both channels when any part is stereo."""
    st = any(p.ndim == 2 for _, p in parts)
    out = np.zeros((n, 2) if st else n)
    for off, p in parts:
        if st and p.ndim == 1:
            p = stereo(p)
        i = int(round(off * SR))
        if i >= n:
            continue
        m = min(len(p), n - i)
        out[i:i + m] += p[:m]
    return out


def env_adsr(n, a, d, s, r, sr=SR):
    """Attack/decay/sustain-level/release envelope of n samples (times in s)."""
    e = np.full(n, float(s))
    na, nd, nr = int(a * sr), int(d * sr), int(r * sr)
    na = min(na, n)
    e[:na] = np.linspace(0, 1, na, endpoint=False)
    nd = min(nd, n - na)
    e[na:na + nd] = np.linspace(1, s, nd, endpoint=False)
    nr = min(nr, n)
    if nr:
        e[n - nr:] *= np.linspace(1, 0, nr)
    return e


def decay(n, tau, sr=SR):
    return np.exp(-np.arange(n) / (tau * sr))


def fades(x, fin=0.003, fout=0.02):
    x = x.copy()
    ni, no = min(int(fin * SR), len(x)), min(int(fout * SR), len(x))
    shape = (-1, 1) if x.ndim == 2 else (-1,)
    if ni:
        x[:ni] *= (0.5 - 0.5 * np.cos(np.linspace(0, np.pi, ni))).reshape(shape)
    if no:
        x[len(x) - no:] *= (0.5 + 0.5 * np.cos(np.linspace(0, np.pi, no))).reshape(shape)
    return x


def _blep(t, dt):
    """PolyBLEP residual that takes the alias out of a sawtooth's jump."""
    out = np.zeros_like(t)
    lo = t < dt
    x = t[lo] / dt[lo]
    out[lo] = x + x - x * x - 1
    hi = t > 1 - dt
    x = (t[hi] - 1) / dt[hi]
    out[hi] = x * x + x + x + 1
    return out


def osc(freq, dur=None, kind="sine", phase=0.0, n=None):
    """Oscillator; freq is a number or a per-sample array (glides, vibrato).
    Saw and square are band-limited with PolyBLEP, the triangle by its
    first partials."""
    if n is None:
        n = int(round(dur * SR)) if np.isscalar(freq) else len(freq)
    f = np.full(n, float(freq)) if np.isscalar(freq) else np.asarray(freq, float)[:n]
    cyc = np.cumsum(f) / SR + phase / (2 * np.pi)
    if kind == "sine":
        return np.sin(2 * np.pi * cyc)
    dt = np.clip(f / SR, 1e-6, 0.49)
    if kind == "saw":
        t = cyc % 1.0
        return (2 * t - 1 - _blep(t, dt)) * 0.6
    if kind == "square":
        t1, t2 = cyc % 1.0, (cyc + 0.5) % 1.0
        return ((2 * t1 - 1 - _blep(t1, dt)) - (2 * t2 - 1 - _blep(t2, dt))) * 0.4
    ph = 2 * np.pi * cyc
    out = np.zeros(n)
    for k in range(1, 16, 2):
        out += np.where(f * k < SR * 0.45, 1.0, 0.0) * ((-1) ** ((k - 1) // 2)) * np.sin(k * ph) / (k * k)
    return out * 0.8


def glide(f0, f1, n, curve="exp"):
    if curve == "exp":
        return f0 * (f1 / f0) ** np.linspace(0, 1, n)
    return np.linspace(f0, f1, n)


def vibrato(f, rate_hz, depth, sr=SR):
    t = np.arange(len(f)) / sr
    return f * (1 + depth * np.sin(2 * np.pi * rate_hz * t))


def noise(n, r, color="white"):
    w = r.standard_normal(n)
    if color == "white":
        return w / 3
    spectrum = np.fft.rfft(w)
    fr = np.fft.rfftfreq(n, 1 / SR)
    fr[0] = fr[1] if n > 1 else 1
    if color == "pink":
        spectrum /= np.sqrt(fr / 100)
    elif color == "brown":
        spectrum /= fr / 30
    out = np.fft.irfft(spectrum, n)
    return out / (np.abs(out).max() + 1e-12) * 0.5


def _fft_apply(x, gain_fn):
    if x.ndim == 2:
        return np.stack([_fft_apply(x[:, c], gain_fn) for c in range(2)], axis=1)
    n = len(x)
    m = 1 << max(1, int(np.ceil(np.log2(n + 1))))
    spectrum = np.fft.rfft(x, m)
    spectrum *= gain_fn(np.fft.rfftfreq(m, 1 / SR))
    return np.fft.irfft(spectrum, m)[:n]


def lowpass(x, fc, order=2):
    return _fft_apply(x, lambda f: 1 / np.sqrt(1 + (f / fc) ** (2 * order)))


def highpass(x, fc, order=2):
    return _fft_apply(x, lambda f: 1 / np.sqrt(1 + (fc / np.maximum(f, 1e-3)) ** (2 * order)))


def bandpass(x, fc, q=2.0):
    """Zero-phase resonance of width fc/q around fc."""
    return _fft_apply(x, lambda f: 1 / np.sqrt(1 + (q * (f / fc - fc / np.maximum(f, 1e-3))) ** 2))


def formants(x, table, q_scale=1.0):
    """Sum of band-passes, table of (freq, bandwidth, gain), in one pass."""
    def gain(f):
        g = 0
        for fc, bw, a in table:
            q = fc / bw * q_scale
            g = g + a / np.sqrt(1 + (q * (f / fc - fc / np.maximum(f, 1e-3))) ** 2)
        return g
    return _fft_apply(x, gain)


VOWELS = {  # (F1, F2, F3) with bandwidths, roughly an adult voice
    "a": [(800, 80, 1.0), (1200, 90, 0.6), (2500, 120, 0.25)],
    "e": [(500, 70, 1.0), (1700, 100, 0.5), (2500, 120, 0.25)],
    "i": [(300, 60, 1.0), (2300, 100, 0.4), (3000, 150, 0.25)],
    "o": [(500, 70, 1.0), (900, 80, 0.6), (2400, 120, 0.2)],
    "u": [(320, 60, 1.0), (800, 80, 0.4), (2300, 120, 0.15)],
}


def vowel(x, v, shift=1.0):
    """Shapes a buzz into a vowel; shift > 1 for a child's or woman's tract."""
    return formants(x, [(f * shift, bw * shift, g) for f, bw, g in VOWELS[v]])


def glottal(f0):
    """Voiced source: band-limited saw with a little jitter-free breath."""
    return osc(f0, kind="saw")


def stft_shape(x, gain_fn, nfft=2048):
    """Time-varying filter: gain_fn(freqs, times) -> (frames, bins) gains."""
    if x.ndim == 2:
        return np.stack([stft_shape(x[:, c], gain_fn, nfft) for c in range(2)], axis=1)
    hop = nfft // 4
    n = len(x)
    pad = np.concatenate([np.zeros(nfft), x, np.zeros(nfft + hop)])
    win = np.hanning(nfft)
    idx = np.arange(0, len(pad) - nfft, hop)
    frames_ = np.lib.stride_tricks.sliding_window_view(pad, nfft)[idx] * win
    spectrum = np.fft.rfft(frames_, axis=1)
    fr = np.fft.rfftfreq(nfft, 1 / SR)
    times = (idx - nfft + nfft / 2) / SR
    spectrum *= gain_fn(fr[None, :], times[:, None])
    out_frames = np.fft.irfft(spectrum, nfft, axis=1) * win
    out = np.zeros(len(pad))
    norm = np.zeros(len(pad))
    for k, i in enumerate(idx):
        out[i:i + nfft] += out_frames[k]
        norm[i:i + nfft] += win * win
    out /= np.maximum(norm, 1e-6)
    return out[nfft:nfft + n]


def conv_reverb(x, r, dur=1.2, wet=0.3, tone=5000.0):
    """Convolution with a decaying noise tail of our own."""
    n = int(dur * SR)
    ir_l = noise(n, r) * decay(n, dur / 6.9)
    ir_r = noise(n, r) * decay(n, dur / 6.9)
    ir_l, ir_r = lowpass(ir_l, tone), lowpass(ir_r, tone)
    xm = mono(x)
    m = 1 << int(np.ceil(np.log2(len(xm) + n)))
    X = np.fft.rfft(xm, m)
    wl = np.fft.irfft(X * np.fft.rfft(ir_l, m), m)[:len(xm)]
    wr = np.fft.irfft(X * np.fft.rfft(ir_r, m), m)[:len(xm)]
    wet_sig = np.stack([wl, wr], axis=1)
    wet_sig *= np.sqrt(np.mean(xm ** 2) + 1e-12) / (np.sqrt(np.mean(wet_sig ** 2)) + 1e-12)
    return stereo(x) * (1 - wet) + wet_sig * wet


def sox_fx(x, *effects, sr=SR, out_sr=None):
    """Runs a signal through sox effects (argument strings) and back."""
    ch = 2 if x.ndim == 2 else 1
    data = np.asarray(x, "<f4").tobytes()
    out_sr = out_sr or sr
    cmd = ["sox", "-R", "-D", "-t", "f32", "-r", str(sr), "-c", str(ch), "-",
           "-t", "f32", "-r", str(out_sr), "-c", str(ch), "-"]
    for e in effects:
        cmd += e.split()
    res = subprocess.run(cmd, input=data, capture_output=True, check=True)
    y = np.frombuffer(res.stdout, "<f4").astype(float)
    return y.reshape(-1, 2) if ch == 2 else y


def speak(text, voice="m3", pitch=50, speed=150, amp=100, gap=None):
    """Mandarin speech (pinyin with tone digits) from espeak-ng at SR."""
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "s.wav")
        cmd = ["espeak-ng", "-v", f"cmn-latn-pinyin+{voice}", "-p", str(pitch), "-s", str(speed),
               "-a", str(amp), "-w", path]
        if gap is not None:
            cmd += ["-g", str(gap)]
        subprocess.run(cmd + [text], check=True, capture_output=True)
        res = subprocess.run(["sox", "-R", "-D", path, "-t", "f32", "-r", str(SR), "-c", "1", "-"],
                             capture_output=True, check=True)
    y = np.frombuffer(res.stdout, "<f4").astype(float)
    # espeak pads with silence; keep the voiced part
    idx = np.nonzero(np.abs(y) > 0.01)[0]
    if len(idx):
        y = y[max(0, idx[0] - 200): idx[-1] + 2000]
    return y / (np.abs(y).max() + 1e-12) * 0.8


def pitch_shift(x, cents, tempo=1.0):
    fx = [f"pitch {int(cents)}"]
    if tempo != 1.0:
        fx.append(f"tempo -s {tempo}")
    return sox_fx(x, *fx)


# Loudness (BS.1770-4), magnitude of the K-weighting applied in the frequency
# domain; mono counts as if played on both channels of the output.
def _kweight_mag(f, fs):
    def biquad_mag(b, a):
        z = np.exp(-2j * np.pi * f / fs)
        return np.abs((b[0] + b[1] * z + b[2] * z * z) / (a[0] + a[1] * z + a[2] * z * z))

    G, f0, Q = 3.999843853973347, 1681.974450955533, 0.7071752369554196
    K = np.tan(np.pi * f0 / fs)
    Vh, Vb = 10 ** (G / 20), (10 ** (G / 20)) ** 0.4996667741545416
    a0 = 1 + K / Q + K * K
    b1 = [(Vh + Vb * K / Q + K * K) / a0, 2 * (K * K - Vh) / a0, (Vh - Vb * K / Q + K * K) / a0]
    a1 = [1, 2 * (K * K - 1) / a0, (1 - K / Q + K * K) / a0]
    f0, Q = 38.13547087602444, 0.5003270373238773
    K = np.tan(np.pi * f0 / fs)
    a0 = 1 + K / Q + K * K
    b2 = [1, -2, 1]
    a2 = [1, 2 * (K * K - 1) / a0, (1 - K / Q + K * K) / a0]
    return biquad_mag(b1, a1) * biquad_mag(b2, a2)


def loudness(x, fs=SR):
    st = x if x.ndim == 2 else np.stack([x, x], axis=1)
    n = len(st)
    m = 1 << int(np.ceil(np.log2(n + 1)))
    mag = _kweight_mag(np.fft.rfftfreq(m, 1 / fs), fs)
    y = np.stack([np.fft.irfft(np.fft.rfft(st[:, c], m) * mag, m)[:n] for c in range(2)], axis=1)
    p = (y ** 2).sum(axis=1)
    blk, hop = int(0.4 * fs), int(0.1 * fs)
    if n < blk:
        z = np.array([p.mean()])
    else:
        c = np.concatenate([[0], np.cumsum(p)])
        starts = np.arange(0, n - blk + 1, hop)
        z = (c[starts + blk] - c[starts]) / blk
    lk = -0.691 + 10 * np.log10(z + 1e-20)
    z = z[lk > -70]
    if len(z) == 0:
        return -70.0
    rel = -0.691 + 10 * np.log10(z.mean()) - 10
    z2 = z[-0.691 + 10 * np.log10(z) > rel]
    return float(-0.691 + 10 * np.log10(z2.mean()))


def _sliding_min(a, w):
    """Centred sliding minimum of odd width w (van Herk / Gil-Werman)."""
    h = w // 2
    pad = np.concatenate([np.full(h, np.inf), a, np.full(h + w, np.inf)])
    nb = len(pad) // w
    p = pad[:nb * w].reshape(nb, w)
    fwd = np.minimum.accumulate(p, axis=1).ravel()
    bwd = np.minimum.accumulate(p[:, ::-1], axis=1)[:, ::-1].ravel()
    i = np.arange(len(a))
    return np.minimum(bwd[i], fwd[i + w - 1])


def limit(x, ceiling, window=0.005):
    """Look-ahead peak limiter: the gain never lets |x| pass the ceiling."""
    peak = np.abs(x).max(axis=1) if x.ndim == 2 else np.abs(x)
    need = np.minimum(1.0, ceiling / np.maximum(peak, 1e-12))
    if need.min() >= 1.0:
        return x
    w = int(window * SR) | 1
    g = _sliding_min(need, w)
    c = np.concatenate([[0], np.cumsum(np.concatenate([np.ones(w // 2), g, np.ones(w // 2)]))])
    g = (c[w:] - c[:-w])[:len(x)] / w
    g = np.minimum(g, need)
    return x * (g[:, None] if x.ndim == 2 else g)


def level(x, target_lufs=-16.0, peak_db=-1.6, fs=SR):
    """Gains to the target loudness, limiting peaks under peak_db."""
    ceiling = 10 ** (peak_db / 20)
    for _ in range(6):
        lu = loudness(x, fs)
        x = x * 10 ** ((target_lufs - lu) / 20)
        x = limit(x, ceiling)
        if abs(loudness(x, fs) - target_lufs) < 0.3:
            break
    return x
