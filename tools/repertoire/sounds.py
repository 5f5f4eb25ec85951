"""The sound of every clip, by button: synthesis and speech of our own."""

import numpy as np

from . import dsp
from .dsp import SR

RECIPES = {}


def clip(*buttons):
    def reg(fn):
        for b in buttons:
            RECIPES[b] = fn
        return fn
    return reg


def build(button, dur):
    r = dsp.rng(1000 + button)
    fn = RECIPES.get(button, _fallback)
    x = fn(dur, r)
    return dsp.fit(x, int(round(dur * SR)))


def _fallback(dur, r):
    n = int(dur * SR)
    return dsp.osc(440, n=n) * 0.3 + dsp.noise(n, r, "pink") * 0.1


# ------------------------------------------------------------ voice pieces

def n_of(dur):
    return int(round(dur * SR))


def voiced(f0, v="a", shift=1.0, breath=0.15, r=None, jitter=0.01):
    """A vowel on a pitch curve (array of Hz per sample)."""
    f0 = np.asarray(f0, float)
    if r is not None and jitter:
        wob = dsp.lowpass(r.standard_normal(len(f0)), 30.0)
        wob /= np.abs(wob).max() + 1e-9
        f0 = f0 * (1 + jitter * wob)
    src = dsp.osc(f0, kind="saw")
    if r is not None and breath:
        src = src + breath * dsp.noise(len(f0), r)
    return dsp.vowel(src, v, shift)


def voiced_morph(f0, v1, v2, shift=1.0, breath=0.15, r=None, at=0.5, width=0.1):
    """One continuous voice gliding from vowel v1 to v2 around fraction `at`."""
    f0 = np.asarray(f0, float)
    src = dsp.osc(f0, kind="saw")
    if r is not None and breath:
        src = src + breath * dsp.noise(len(f0), r)
    k = np.linspace(0, 1, len(f0))
    mixc = np.clip((k - at) / width + 0.5, 0, 1)
    return dsp.vowel(src, v1, shift) * (1 - mixc) + dsp.vowel(src, v2, shift) * mixc


def syllable(f0a, f0b, dur, v="a", shift=1.0, r=None, h=0.04, breath=0.2, attack=0.012, rel=0.06):
    """'ha'-like syllable: a breathy onset, then the vowel gliding f0a -> f0b."""
    n = n_of(dur)
    body = voiced(dsp.glide(f0a, f0b, n), v, shift, breath, r)
    body *= dsp.env_adsr(n, attack, dur * 0.4, 0.6, min(rel, dur * 0.5))
    if h and r is not None:
        nh = n_of(h)
        asp = dsp.vowel(dsp.noise(nh, r), v, shift) * dsp.env_adsr(nh, 0.005, 0.0, 1.0, h * 0.5) * 0.35
        body = np.concatenate([asp, body])
    return body / (np.abs(body).max() + 1e-9)


def laugh(r, count=6, f0=220.0, shift=1.0, v="a", rate=5.5, fall=0.75, start=0.0, gain=1.0, tail_breath=True):
    """One person laughing: a run of syllables at a falling pitch."""
    parts = []
    t = start
    for k in range(count):
        prog = k / max(1, count - 1)
        f = f0 * (1 - (1 - fall) * prog) * (1 + 0.06 * r.standard_normal())
        d = 0.09 + 0.05 * r.random()
        amp = gain * (1 - 0.45 * prog) * (0.8 + 0.4 * r.random())
        parts.append((t, amp * syllable(f * 1.08, f * 0.92, d, v, shift, r)))
        t += (1.0 / rate) * (0.85 + 0.3 * r.random())
    if tail_breath:
        nb = n_of(0.35)
        br = dsp.vowel(dsp.noise(nb, r), "i", shift) * dsp.env_adsr(nb, 0.08, 0.1, 0.6, 0.15) * 0.25 * gain
        parts.append((t + 0.05, br))
    end = t + 0.5
    return dsp.mix(n_of(end), *parts)


def crowd_laugh(dur, r, people=10, f0_range=(140, 320), density=1.0, wide=True):
    n = n_of(dur)
    parts = []
    for p in range(people):
        t = r.random() * 0.4
        female = r.random() < 0.5
        f0 = r.uniform(*f0_range) * (1.3 if female else 1.0)
        shift = 1.15 if female else 1.0
        while t < dur - 0.3:
            cnt = int(r.integers(4, 10))
            x = laugh(r, cnt, f0, shift, r.choice(["a", "e", "o"]), rate=r.uniform(4.5, 7), gain=r.uniform(0.4, 1))
            pan = r.uniform(-0.8, 0.8) if wide else 0.0
            parts.append((t, dsp.stereo(x, pan)))
            t += len(x) / SR * r.uniform(0.6, 1.3) / density
    out = dsp.mix(n, *parts)
    return out + dsp.stereo(dsp.lowpass(dsp.noise(n, r, "pink"), 1500) * 0.02)


def cry(r, dur, f0=450.0, shift=1.35, v="a", sob_rate=1.1):
    """Crying: long wails that rise and break, with sobbing inhales."""
    n = n_of(dur)
    parts, t = [], 0.0
    while t < dur - 0.4:
        d = r.uniform(0.7, 1.4)
        m = n_of(d)
        shape = np.sin(np.linspace(0.2, np.pi * 0.9, m))
        f = f0 * (0.85 + 0.3 * shape) * (1 + 0.05 * r.standard_normal())
        f = dsp.vibrato(f, r.uniform(5, 8), 0.025)
        w = voiced(f, v, shift, 0.3, r, 0.02) * dsp.env_adsr(m, 0.05, 0.2, 0.8, 0.25)
        parts.append((t, w / (np.abs(w).max() + 1e-9)))
        t += d
        for _ in range(int(r.integers(1, 4))):  # sobs
            m = n_of(0.12)
            s = voiced(dsp.glide(f0 * 0.9, f0 * 1.1, m), "u", shift, 0.6, r) * dsp.env_adsr(m, 0.01, 0.05, 0.4, 0.05)
            parts.append((t, 0.5 * s / (np.abs(s).max() + 1e-9)))
            t += r.uniform(0.15, 0.25)
        t += r.uniform(0.05, 0.3) / sob_rate
    return dsp.mix(n, *parts)


def scream(r, dur, f0=700.0, shift=1.25, v="a", rise=1.15):
    """A scream: a fast rise, a strained hold, a falling tail; rough and loud."""
    n = n_of(dur)
    k = np.linspace(0, 1, n)
    contour = 0.8 + 0.35 * np.minimum(1, k / 0.12) - 0.25 * np.clip((k - 0.6) / 0.4, 0, 1)
    f = dsp.vibrato(f0 * contour * dsp.glide(1, rise, n), 6.5, 0.03)
    x = voiced(f, v, shift, 0.15, r, 0.04)
    x = np.tanh(2.5 * x / (np.abs(x).max() + 1e-9))  # strain: richer upper partials
    x = dsp.formants(x, [(fc * shift, bw * 2, g) for fc, bw, g in dsp.VOWELS[v]] + [(3500, 900, 0.4)])
    x *= 1 + 0.25 * np.sin(2 * np.pi * 65 * np.arange(n) / SR)
    x += 0.05 * dsp.highpass(dsp.noise(n, r), 2500)
    return x * dsp.env_adsr(n, 0.03, 0.1, 0.85, min(0.4, dur * 0.4))


def say(text, voice="m3", pitch=50, speed=150, cents=0, tempo=1.0, gap=None):
    x = dsp.speak(text, voice, pitch, speed, gap=gap)
    if cents or tempo != 1.0:
        x = dsp.pitch_shift(x, cents, tempo)
    return x


def room(x, r, size=0.6, wet=0.18):
    """Reverberation, its tail kept past the dry sound's end (the clip's
    length is set later)."""
    pad = np.zeros((n_of(size),) + x.shape[1:])
    return dsp.conv_reverb(np.concatenate([x, pad]), r, size, wet)


def seq(n, r, pieces, start=0.1, gap=(0.15, 0.4), pan=None):
    """Places pieces one after another with random gaps, repeating the list
    until the buffer is full."""
    parts, t, i = [], start, 0
    while pieces:
        p = pieces[i % len(pieces)]
        if t + len(p) / SR > n / SR - 0.1:  # never cut a line short
            break
        if pan is not None:
            p = dsp.stereo(p, pan[i % len(pan)])
        parts.append((t, p))
        t += len(p) / SR + r.uniform(*gap)
        i += 1
    return dsp.mix(n, *parts)


# ----------------------------------------------------------- sound effects

def partials(dur, table, r=None):
    """Decaying sines: table of (freq, amp, tau)."""
    n = n_of(dur)
    t = np.arange(n) / SR
    out = np.zeros(n)
    for f, a, tau in table:
        ph = r.random() * 2 * np.pi if r is not None else 0.0
        out += a * np.sin(2 * np.pi * f * t + ph) * np.exp(-t / tau)
    return out


def bell(f, dur, r, ratios=(0.5, 1.0, 1.19, 1.56, 2.0, 2.51, 2.66, 3.01, 4.1), tau=1.5, bright=1.0):
    table = [(f * k, (1.0 / (1 + i * 0.35)) * (bright if k > 2 else 1), tau / (0.6 + 0.5 * k))
             for i, k in enumerate(ratios)]
    x = partials(dur, table, r)
    nclick = n_of(0.01)
    x[:nclick] += dsp.highpass(dsp.noise(nclick, r), 2000) * np.linspace(1, 0, nclick) * 0.5
    return x


def metal_hit(r, dur=0.6, base=None, tau=0.25):
    base = base or r.uniform(1800, 3200)
    ratios = [1, 1.41, 1.73, 2.23, 2.87, 3.41, 4.13]
    table = [(base * k * r.uniform(0.98, 1.02), r.uniform(0.3, 1), tau * r.uniform(0.4, 1)) for k in ratios]
    x = partials(dur, table, r)
    nn = n_of(0.02)
    x[:nn] += dsp.highpass(dsp.noise(nn, r), 3000)[:nn] * np.linspace(1, 0, nn) * 2
    return x


def gunshot(r, size=1.0, dur=1.2, tail=0.35):
    n = n_of(dur)
    t = np.arange(n) / SR
    crack = dsp.noise(n, r) * np.exp(-t / (0.012 * size))
    body = dsp.lowpass(dsp.noise(n, r), 2500) * np.exp(-t / (0.06 * size)) * 1.5
    thump = np.sin(2 * np.pi * np.cumsum(dsp.glide(120, 45, n)) / SR) * np.exp(-t / (0.09 * size)) * 0.9
    x = crack * 1.2 + body + thump
    x = x + tail * dsp.lowpass(dsp.noise(n, r), 900) * np.exp(-t / 0.35) * (1 - np.exp(-t / 0.03))
    return x


def thud(r, f=110, dur=0.35, click=0.6, tau=0.06):
    n = n_of(dur)
    t = np.arange(n) / SR
    x = np.sin(2 * np.pi * np.cumsum(dsp.glide(f * 1.8, f, n)) / SR) * np.exp(-t / tau)
    x += click * dsp.lowpass(dsp.noise(n, r), 3000) * np.exp(-t / 0.008)
    return x


def whoosh(r, dur, f_from, f_to, q=1.5, color="pink", floor=0.0):
    """Noise swept from f_from to f_to; it swells and fades, or with a floor
    starts at that level at once and fades from there as the swell takes over."""
    n = n_of(dur)
    x = dsp.noise(n, r, color)

    def gain(f, t):
        c = f_from * (f_to / f_from) ** np.clip(t / dur, 0, 1)
        return 1 / np.sqrt(1 + (q * (f / c - c / np.maximum(f, 1))) ** 2)

    y = dsp.stft_shape(x, gain)
    env = np.sin(np.linspace(0, np.pi, n)) ** 1.5
    if floor:
        env = np.maximum(env, floor * np.linspace(1, 0, n))
    return y * env


def bubble(r, f0, dur=0.08):
    n = n_of(dur)
    t = np.arange(n) / SR
    f = f0 * (1 + 2.5 * t / dur)
    return np.sin(2 * np.pi * np.cumsum(f) / SR) * np.exp(-t / (dur / 3))


def engine(f_fire, r, roughness=0.3, bright=3000):
    """Combustion engine: harmonics of the firing rate with per-cycle jitter."""
    n = len(f_fire)
    ph = 2 * np.pi * np.cumsum(f_fire) / SR
    x = np.zeros(n)
    for k in range(1, 16):
        x += np.sin(k * ph + r.random()) / (k ** 0.9) * (1 + 0.3 * np.sin(k * 0.7))
    pulses = (0.5 + 0.5 * np.cos(ph)) ** 6
    x += roughness * dsp.lowpass(dsp.noise(n, r), bright) * pulses * 4
    return dsp.lowpass(x, bright)


def siren(fcurve, kind="square", bright=4000):
    return dsp.lowpass(dsp.osc(fcurve, kind=kind), bright)


def horn(freqs, dur, r, bright=2500, attack=0.03):
    n = n_of(dur)
    x = sum(dsp.osc(dsp.vibrato(np.full(n, f * (1 + 0.002 * r.standard_normal())), 5, 0.002), kind="saw")
            for f in freqs)
    x = dsp.lowpass(x, bright) * dsp.env_adsr(n, attack, 0.05, 0.9, 0.08)
    return x


def clap_train(dur, r, rate, spread=1.0, bright=1.0, swell=None):
    """Applause: many claps, each a short band of noise."""
    n = n_of(dur)
    out = np.zeros((n, 2))
    kernels = []
    for _ in range(8):
        m = n_of(0.04)
        k = dsp.bandpass(dsp.noise(m, r), r.uniform(900, 2600) * bright, r.uniform(1.2, 3))
        k *= np.exp(-np.arange(m) / (SR * r.uniform(0.006, 0.014)))
        kernels.append(k / (np.abs(k).max() + 1e-9))
    env = swell if swell is not None else np.ones(n)
    for c in range(2):
        for k in kernels:
            count = int(rate * dur / len(kernels))
            pos = r.integers(0, n, count)
            train = np.zeros(n)
            np.add.at(train, pos, r.uniform(0.3, 1.0, count) * env[pos])
            out[:, c] += np.fft.irfft(np.fft.rfft(train, 2 * n) * np.fft.rfft(k, 2 * n), 2 * n)[:n]
    if spread < 1:
        m = out.mean(axis=1, keepdims=True)
        out = m + (out - m) * spread
    return out


def rain(dur, r, heavy=1.0):
    """Rain: a hiss of distant drops and near drops of many sizes."""
    n = n_of(dur)
    bed = np.stack([dsp.highpass(dsp.noise(n, r, "pink"), 300) * 0.5 + dsp.bandpass(dsp.noise(n, r), 3000, 0.7) * 0.15
                    for _ in range(2)], axis=1)
    drops = np.zeros((n, 2))
    m = n_of(0.02)
    for c in range(2):
        for _ in range(6):
            count = int(dur * 20 * heavy)
            pos = r.integers(0, n - m, count)
            train = np.zeros(n)
            np.add.at(train, pos, r.uniform(0.2, 1.0, count))
            f0 = r.uniform(1500, 5000)
            k = np.sin(2 * np.pi * np.cumsum(dsp.glide(f0, f0 * 0.5, m)) / SR) * np.exp(-np.arange(m) / (SR * 0.003))
            drops[:, c] += np.fft.irfft(np.fft.rfft(train, 2 * n) * np.fft.rfft(k, 2 * n), 2 * n)[:n]
    return bed + drops * 0.4


def thunder(dur, r, at=0.2):
    """A thunderclap: a tearing crack, then a long rolling rumble."""
    n = n_of(dur)
    t = np.arange(n) / SR - at
    after = np.maximum(t, 0)
    crack = dsp.highpass(dsp.noise(n, r), 600) * np.exp(-after / 0.12) * (t > 0)
    for k in range(5):  # crackles tearing across the sky
        tk = at + r.uniform(0.05, 0.6)
        crack += dsp.mix(n, (tk, dsp.highpass(dsp.noise(n_of(0.12), r), 1000) * decay(0.12, 0.03) * r.uniform(0.3, 0.8)))
    env = (t > 0) * (1 - np.exp(-after / 0.25)) * np.exp(-after / (dur * 0.3))
    out = []
    for c in range(2):
        roll = np.abs(dsp.lowpass(r.standard_normal(n), 3.0))
        roll = (roll / (roll.max() + 1e-9)) ** 1.5 * 0.8 + 0.2
        rumble = dsp.highpass(dsp.lowpass(dsp.noise(n, r, "pink"), 250, 3), 35, 3)
        out.append(crack * 0.6 + rumble / (np.abs(rumble).max() + 1e-9) * env * roll * 1.5)
    return np.stack(out, axis=1)


def dog_bark(r, f0=420, dur=0.22, shift=1.0):
    n = n_of(dur)
    f = dsp.glide(f0 * 1.2, f0 * 0.7, n)
    x = voiced(f, "a", 0.9 * shift, 0.9, r, 0.05)
    x += 0.4 * dsp.bandpass(dsp.noise(n, r), 1200, 1.2)
    return x * dsp.env_adsr(n, 0.008, 0.06, 0.5, dur * 0.5)


def crow_caw(r, f0=580, dur=0.35):
    n = n_of(dur)
    f = dsp.vibrato(dsp.glide(f0, f0 * 0.85, n), 35, 0.08)
    x = voiced(f, "a", 1.4, 0.3, r, 0.1)
    x = np.tanh(2.5 * x / (np.abs(x).max() + 1e-9))
    x = dsp.formants(x, [(1300, 500, 1.0), (2300, 600, 0.5)])
    return x * dsp.env_adsr(n, 0.02, 0.05, 0.8, 0.12)


def knock(r, f=180):
    return thud(r, f, 0.25, click=1.0, tau=0.03) + 0.5 * partials(0.25, [(f * 2.3, 0.5, 0.02), (f * 4.1, 0.3, 0.015)], r)


def glass(r, dur):
    """A pane breaking: a bright crash, shards ringing, then pieces still
    falling and settling for a while."""
    n = n_of(dur)
    parts = [(0.0, dsp.highpass(dsp.noise(n_of(0.4), r), 1500) * decay(0.4, 0.08) * 1.5)]
    for k in range(130):
        t = abs(r.normal(0.05, 0.6)) + 0.02 if k < 90 else r.uniform(0.8, max(1.0, dur * 0.75))
        f = r.uniform(2500, 9000)
        p = partials(0.3, [(f, 1, 0.05), (f * 1.52, 0.6, 0.04), (f * 2.31, 0.4, 0.03)], r)
        parts.append((t, dsp.stereo(p * r.uniform(0.1, 0.5) * np.exp(-t / 1.5), r.uniform(-0.9, 0.9))))
    return dsp.mix(n, *parts)


def decay(dur, tau):
    return np.exp(-np.arange(n_of(dur)) / (tau * SR))


def coin(r, f=None):
    f = f or r.uniform(3000, 6500)
    return partials(0.25, [(f, 1, 0.06), (f * 1.47, 0.7, 0.05), (f * 2.09, 0.5, 0.035), (f * 2.71, 0.3, 0.02)], r)


# ------------------------------------------------------------------ music
# Our own short compositions: chords and melodies written here, rendered with
# a few simple instruments.

def hz(midi):
    return 440.0 * 2 ** ((midi - 69) / 12)


def inst_brass(f, dur, vel=1.0):
    n = n_of(dur)
    env = dsp.env_adsr(n, 0.04, 0.15, 0.75, min(0.15, dur * 0.4))
    ph = 2 * np.pi * np.cumsum(dsp.vibrato(np.full(n, f), 5.0, 0.004)) / SR
    x = np.zeros(n)
    for k in range(1, 14):
        if f * k > SR / 2 * 0.9:
            break
        x += env ** (1 + 0.25 * k) * np.sin(k * ph) / k
    return x * vel


def inst_strings(f, dur, vel=1.0):
    n = n_of(dur)
    env = dsp.env_adsr(n, min(0.25, dur * 0.3), 0.1, 0.9, min(0.3, dur * 0.3))
    x = sum(dsp.osc(dsp.vibrato(np.full(n, f * d), 5.5, 0.005), kind="saw") for d in (0.997, 1.0, 1.004))
    return dsp.lowpass(x, 2500) * env * vel / 3


def inst_pluck(f, dur, vel=1.0):
    n = n_of(dur)
    t = np.arange(n) / SR
    x = sum(np.sin(2 * np.pi * f * k * t) * np.exp(-t * (2 + 1.5 * k)) / k for k in range(1, 10) if f * k < SR / 2)
    return x * vel * dsp.env_adsr(n, 0.002, 0, 1, 0.02)


def inst_bell(f, dur, vel=1.0):
    n = n_of(dur)
    t = np.arange(n) / SR
    x = np.sin(2 * np.pi * f * t + 2.0 * np.exp(-t * 3) * np.sin(2 * np.pi * f * 3.5 * t)) * np.exp(-t * 1.8)
    return x * vel * dsp.env_adsr(n, 0.002, 0, 1, 0.05)


def inst_lead(f, dur, vel=1.0):
    n = n_of(dur)
    fr = dsp.vibrato(np.full(n, f), 5.5, 0.006)
    x = dsp.lowpass(dsp.osc(fr, kind="square") * 0.6 + dsp.osc(fr * 1.003, kind="saw") * 0.4, 3500)
    return x * dsp.env_adsr(n, 0.01, 0.08, 0.8, min(0.08, dur * 0.3)) * vel


def inst_suona(f, dur, vel=1.0):
    n = n_of(dur)
    fr = dsp.vibrato(dsp.glide(f * 0.97, f, n) if dur > 0.1 else np.full(n, f), 6, 0.01)
    x = dsp.formants(dsp.osc(fr, kind="saw"), [(1200, 300, 1.0), (2600, 500, 0.6), (700, 200, 0.4)])
    x = np.tanh(3 * x / (np.abs(x).max() + 1e-9))
    return x * dsp.env_adsr(n, 0.015, 0.05, 0.85, min(0.06, dur * 0.3)) * vel


def inst_bass(f, dur, vel=1.0):
    n = n_of(dur)
    x = np.sin(2 * np.pi * np.cumsum(np.full(n, f)) / SR) + 0.3 * dsp.lowpass(dsp.osc(f, n=n, kind="saw"), 600)
    return x * dsp.env_adsr(n, 0.005, 0.1, 0.7, min(0.05, dur * 0.3)) * vel


def inst_pad(f, dur, vel=1.0):
    n = n_of(dur)
    x = sum(dsp.osc(np.full(n, f * d), kind="tri") for d in (0.995, 1.0, 1.006)) / 3
    x += 0.3 * np.sin(2 * np.pi * 2 * f * np.arange(n) / SR)
    return x * dsp.env_adsr(n, min(0.8, dur * 0.4), 0.2, 0.9, min(1.0, dur * 0.4)) * vel


def kick(r, vel=1.0):
    n = n_of(0.35)
    t = np.arange(n) / SR
    x = np.sin(2 * np.pi * np.cumsum(45 + 110 * np.exp(-t / 0.03)) / SR) * np.exp(-t / 0.12)
    return x * vel


def snare(r, vel=1.0):
    n = n_of(0.25)
    t = np.arange(n) / SR
    x = dsp.bandpass(dsp.noise(n, r), 3000, 0.8) * np.exp(-t / 0.07) * 2
    x += np.sin(2 * np.pi * 190 * t) * np.exp(-t / 0.04)
    return x * vel


def hat(r, vel=1.0, open_=False):
    n = n_of(0.3 if open_ else 0.08)
    t = np.arange(n) / SR
    return dsp.highpass(dsp.noise(n, r), 7000) * np.exp(-t / (0.12 if open_ else 0.02)) * vel * 1.5


def timpani(r, f=65.0, vel=1.0):
    n = n_of(1.5)
    t = np.arange(n) / SR
    x = sum(a * np.sin(2 * np.pi * f * k * t) * np.exp(-t / tau) for k, a, tau in
            ((1, 1.0, 0.6), (1.5, 0.5, 0.4), (1.99, 0.35, 0.3), (2.44, 0.2, 0.2)))
    x += dsp.lowpass(dsp.noise(n, r), 800) * np.exp(-t / 0.03)
    return x * vel


def crash(r, vel=1.0, dur=2.0):
    n = n_of(dur)
    t = np.arange(n) / SR
    return dsp.highpass(dsp.noise(n, r), 4000) * np.exp(-t / (dur / 3)) * vel


def woodblock(r, f=900, vel=1.0):
    return partials(0.15, [(f, 1, 0.03), (f * 2.7, 0.4, 0.015)], r) * vel


class Song:
    """Notes and hits on a beat grid, mixed into a stereo buffer."""

    def __init__(self, dur, bpm, r):
        self.n, self.beat, self.r = n_of(dur), 60.0 / bpm, r
        self.parts = []

    def note(self, beat, midi, beats, inst, vel=1.0, pan=0.0):
        d = beats * self.beat
        self.parts.append((beat * self.beat, dsp.stereo(inst(hz(midi), d, vel), pan)))

    def chord(self, beat, midis, beats, inst, vel=1.0, spread=0.5):
        for i, m in enumerate(midis):
            pan = spread * (2 * i / max(1, len(midis) - 1) - 1) if len(midis) > 1 else 0
            self.note(beat, m, beats, inst, vel / len(midis) ** 0.5, pan)

    def hit(self, beat, sound, pan=0.0):
        self.parts.append((beat * self.beat, dsp.stereo(sound, pan)))

    def melody(self, beat, notes, inst, vel=1.0, pan=0.0):
        """notes: list of (midi or None, beats)."""
        for m, b in notes:
            if m is not None:
                self.note(beat, m, b * 0.95, inst, vel, pan)
            beat += b
        return beat

    def render(self):
        return dsp.mix(self.n, *self.parts)


def walk_melody(r, chords, beats_per_chord, rhythm, low=67, high=84):
    """A melody of chord tones and passing notes on the given rhythm cells."""
    notes, last = [], None
    for ch in chords:
        tones = sorted({m + 12 * o for m in ch for o in range(-2, 4) if low <= m + 12 * o <= high})
        used = 0.0
        cell = rhythm[int(r.integers(len(rhythm)))]
        for b in cell:
            if used + b > beats_per_chord + 1e-9:
                break
            if last is None:
                m = tones[len(tones) // 2]
            else:
                near = [t for t in tones if abs(t - last) <= 5] or tones
                m = near[int(r.integers(len(near)))]
            notes.append((m, b))
            last = m
            used += b
        if used < beats_per_chord:
            notes.append((None, beats_per_chord - used))
    return notes


# ------------------------------------------------------------- the clips
# Laughter and crowds

@clip(1)
def sitcom_laughs(dur, r):
    """Audience laughter in waves, as after a punch line, then a little applause."""
    n = n_of(dur)
    parts, t = [], 0.0
    while t < dur - 2.5:
        w = min(r.uniform(2.5, 4.0), dur - t)
        x = crowd_laugh(w, r, people=int(r.integers(10, 16)))
        x *= np.sin(np.linspace(0, np.pi, len(x)))[:, None] ** 0.5
        parts.append((t, x))
        t += w * r.uniform(0.7, 0.9)
    x = dsp.mix(n, *parts)
    claps = clap_train(dur, r, 150, swell=np.clip((np.arange(n) / SR - (dur - 4)) / 1.5, 0, 1) *
                       np.clip((dur - np.arange(n) / SR) / 1.5, 0, 1))
    return room(x + claps * 0.35, r, 1.0, 0.15)


@clip(2)
def baby_laughs(dur, r):
    n = n_of(dur)
    parts, t = [], 0.2
    while t < dur - 1:
        x = laugh(r, int(r.integers(3, 8)), r.uniform(380, 480), 1.55, r.choice(["a", "e", "i"]),
                  rate=r.uniform(5, 7), fall=0.85)
        parts.append((t, x))
        t += len(x) / SR + r.uniform(0.2, 0.8)
        if r.random() < 0.4:  # a coo between giggles
            m = n_of(0.5)
            coo = voiced(dsp.glide(420, 560, m), "u", 1.6, 0.2, r) * dsp.env_adsr(m, 0.05, 0.1, 0.7, 0.2)
            parts.append((t, 0.5 * coo / (np.abs(coo).max() + 1e-9)))
            t += 0.7
    return room(dsp.mix(n, *parts), r, 0.4, 0.1)


@clip(3)
def few_people_laugh(dur, r):
    return room(crowd_laugh(dur, r, people=4), r, 0.5, 0.12)


@clip(4)
def crowd_laughs(dur, r):
    n = n_of(dur)
    x = crowd_laugh(dur, r, people=22)
    x *= np.minimum(1, np.linspace(0, 4, n))[:, None] * np.minimum(1, np.linspace(3, 0, n))[:, None]
    return room(x, r, 1.2, 0.2)


@clip(5)
def roaring_laughter(dur, r):
    n = n_of(dur)
    x = crowd_laugh(dur, r, people=18, f0_range=(150, 300), density=1.6)
    x *= np.minimum(1, np.linspace(0, 8, n))[:, None]
    return room(x, r, 0.9, 0.2)


@clip(6)
def cheers_and_applause(dur, r):
    n = n_of(dur)
    env = np.minimum(1, np.linspace(0, 3, n)) * np.minimum(1, np.linspace(2.5, 0, n))
    claps = clap_train(dur, r, 380, swell=env)
    parts = []
    for _ in range(12):  # "woo!" and "hao!" shouts
        d = r.uniform(0.5, 1.2)
        m = n_of(d)
        f0 = r.uniform(220, 480)
        f = f0 * (1 + 0.35 * np.sin(np.linspace(0, np.pi, m)))
        v = voiced(f, r.choice(["u", "o", "a"]), r.choice([1.0, 1.2]), 0.5, r, 0.03)
        v *= dsp.env_adsr(m, 0.05, 0.1, 0.8, 0.2)
        parts.append((r.uniform(0, dur - d), dsp.stereo(v / (np.abs(v).max() + 1e-9) * 0.35, r.uniform(-0.8, 0.8))))
    return room(claps + dsp.mix(n, *parts), r, 1.0, 0.2)


@clip(7)
def fierce_applause(dur, r):
    n = n_of(dur)
    env = np.minimum(1, np.linspace(0, 6, n)) * np.minimum(1, np.linspace(2, 0, n))
    return room(clap_train(dur, r, 700, bright=1.1, swell=env), r, 0.9, 0.15)


@clip(8)
def light_applause(dur, r):
    n = n_of(dur)
    env = np.minimum(1, np.linspace(0, 3, n)) * np.minimum(1, np.linspace(2, 0, n))
    return room(clap_train(dur, r, 60, spread=0.8, swell=env), r, 0.6, 0.12)


@clip(9)
def envious_wow(dur, r):
    """A group's admiring "wa~o": rising then falling."""
    n = n_of(dur)
    parts = []
    for i in range(6):
        m = n_of(dur * r.uniform(0.75, 0.95))
        f0 = r.uniform(170, 300) * (1.3 if i % 2 else 1)
        k = np.linspace(0, 1, m)
        f = f0 * (1 + 0.5 * np.sin(np.pi * k ** 0.7))
        v = voiced_morph(f, "a", "o", 1.1 if i % 2 else 1.0, 0.3, r, at=0.33, width=0.25)
        v *= dsp.env_adsr(m, 0.06, 0.1, 0.8, 0.3)
        parts.append((r.uniform(0, 0.1), v / (np.abs(v).max() + 1e-9)))
    return room(dsp.mix(n, *parts), r, 0.6, 0.15)


@clip(10)
def scornful(dur, r):
    """A scornful "qie~" and a hiss of booing from the room."""
    n = n_of(dur)
    qie = say("qie4", "f3", 60, 120)
    qie = dsp.sox_fx(qie, "tempo -s 0.6")
    boo = []
    for _ in range(8):
        m = n_of(dur * 0.7)
        f = r.uniform(100, 180) * dsp.glide(1.1, 0.85, m)
        b = voiced(f, "u", r.choice([1, 1.15]), 0.4, r) * dsp.env_adsr(m, 0.2, 0.2, 0.8, 0.4)
        boo.append((0.6 + r.uniform(0, 0.3), dsp.stereo(b / (np.abs(b).max() + 1e-9) * 0.3, r.uniform(-0.7, 0.7))))
    hiss = dsp.stereo(dsp.bandpass(dsp.noise(n, r), 5000, 1.5) * dsp.env_adsr(n, 0.8, 0.3, 0.7, 0.8) * 0.3)
    return room(dsp.mix(n, (0.05, qie), *boo) + hiss, r, 0.7, 0.15)


@clip(11)
def grumpy_hmph(dur, r):
    n = n_of(dur)
    heng = say("heng4", "m3", 35, 110)
    m = n_of(0.5)
    hum = voiced(dsp.glide(150, 95, m), "u", 0.9, 0.2, r) * dsp.env_adsr(m, 0.02, 0.1, 0.7, 0.2)
    return dsp.mix(n, (0.02, heng), (0.5, 0.6 * hum / (np.abs(hum).max() + 1e-9)))


@clip(12)
def screams(dur, r):
    n = n_of(dur)
    parts, t = [], 0.0
    while t < dur - 0.8:
        d = min(r.uniform(0.8, 2.2), dur - t)
        s = scream(r, d, r.uniform(650, 1000), r.choice([1.2, 1.3]), r.choice(["a", "i", "e"]), r.uniform(0.9, 1.25))
        parts.append((t, dsp.stereo(s / (np.abs(s).max() + 1e-9), r.uniform(-0.6, 0.6))))
        t += d * r.uniform(0.4, 0.9)
    return room(dsp.mix(n, *parts), r, 0.8, 0.2)


# Comic stings

@clip(13)
def boing(dur, r):
    n = n_of(dur)
    t = np.arange(n) / SR
    f = 180 * (1 + 0.5 * np.exp(-t / 0.25) * np.sin(2 * np.pi * 14 * t)) * (1 + 0.6 * t)
    return dsp.osc(f, kind="tri") * np.exp(-t / 0.3)


@clip(14)
def slide_whistle_duang(dur, r):
    n = n_of(dur)
    m = n_of(1.2)
    f = np.concatenate([dsp.glide(600, 2200, m), dsp.glide(2200, 500, m)])
    whistle = dsp.osc(dsp.vibrato(f, 7, 0.01)) * dsp.env_adsr(2 * m, 0.03, 0.1, 0.9, 0.1)
    whistle += 0.05 * dsp.bandpass(dsp.noise(2 * m, r), 2000, 1)
    duang = bell(110, 1.0, r, ratios=(1, 2, 3.01, 4.2), tau=0.5) * 0.9
    wob = np.sin(2 * np.pi * 6 * np.arange(len(duang)) / SR) * 0.3 + 1
    return dsp.mix(n, (0.0, dsp.stereo(whistle * 0.7, -0.3)), (2.2, dsp.stereo(duang * wob, 0.3)))


@clip(15)
def cork_pop(dur, r):
    n = n_of(dur)
    pop = thud(r, 500, 0.1, click=1.2, tau=0.01)
    m = n_of(0.3)
    squeak = dsp.osc(dsp.glide(800, 2400, m), kind="sine") * dsp.env_adsr(m, 0.01, 0.05, 0.8, 0.1) * 0.6
    return dsp.mix(n, (0.0, pop), (0.12, squeak))


@clip(16)
def sad_horn(dur, r):
    """Four falling 'wah' notes on a muted horn."""
    n = n_of(dur)
    parts = []
    for i, (m, d) in enumerate(((62, 0.22), (61, 0.22), (60, 0.22), (59, 0.5))):
        x = inst_brass(hz(m), d, 1.0)
        if i == 3:
            x *= 1 + 0.3 * np.sin(2 * np.pi * 6 * np.arange(len(x)) / SR)
        parts.append((i * 0.24, dsp.bandpass(x, 900, 0.8)))
    return dsp.mix(n, *parts)


@clip(17)
def bike_horn(dur, r):
    n = n_of(dur)
    honk = horn([420, 630], 0.17, r, 3000, 0.01)
    return dsp.mix(n, (0.0, honk), (0.25, honk * 0.9))


@clip(18)
def whoop_up(dur, r):
    n = n_of(dur)
    f = dsp.glide(300, 1500, n)
    return dsp.osc(dsp.vibrato(f, 12, 0.03), kind="tri") * dsp.env_adsr(n, 0.02, 0.1, 0.9, 0.15)


@clip(19)
def rimshot(dur, r):
    n = n_of(dur)
    return dsp.mix(n, (0.0, snare(r, 0.8)), (0.18, kick(r) * 0.8), (0.18, snare(r, 0.6)),
                   (0.36, crash(r, 0.7, 0.7)))


@clip(20)
def sly_snicker(dur, r):
    n = n_of(dur)
    parts, t = [], 0.1
    while t < dur - 0.6:
        x = laugh(r, int(r.integers(4, 8)), r.uniform(260, 320), 1.05, "i", rate=8, fall=0.9, gain=0.8,
                  tail_breath=False)
        parts.append((t, x))
        t += len(x) / SR + r.uniform(0.2, 0.5)
    return room(dsp.mix(n, *parts), r, 0.3, 0.1)


# Body sounds

def smack(r, f=900, dur=0.08):
    n = n_of(dur)
    t = np.arange(n) / SR
    return dsp.bandpass(dsp.noise(n, r), f, 1.5) * np.exp(-t / 0.01) + 0.5 * np.sin(2 * np.pi * f * 0.4 * t) * np.exp(-t / 0.015)


@clip(21)
def male_kiss(dur, r):
    n = n_of(dur)
    m = n_of(0.6)
    mm = voiced(dsp.glide(130, 110, m), "u", 0.9, 0.1, r) * dsp.env_adsr(m, 0.05, 0.1, 0.6, 0.2)
    mm = dsp.lowpass(mm, 800)
    return dsp.mix(n, (0.05, 0.4 * mm / (np.abs(mm).max() + 1e-9)), (0.62, smack(r, 700, 0.12)),
                   (0.7, 0.3 * dsp.bandpass(dsp.noise(n_of(0.3), r), 1500, 1) * decay(0.3, 0.06)))


@clip(22)
def female_kiss(dur, r):
    n = n_of(dur)
    return dsp.mix(n, (0.05, smack(r, 1300, 0.1)), (0.2, 0.6 * smack(r, 1500, 0.08)))


@clip(23)
def heartbeat(dur, r):
    n = n_of(dur)
    parts, t = [], 0.1
    while t < dur - 0.4:
        parts.append((t, thud(r, 55, 0.25, 0.05, 0.05)))
        parts.append((t + 0.28, 0.7 * thud(r, 48, 0.25, 0.05, 0.05)))
        t += 0.82
    return dsp.lowpass(dsp.mix(n, *parts), 300)


@clip(24)
def sneeze(dur, r):
    n = n_of(dur)
    m = n_of(0.16)
    ah = voiced(dsp.glide(300, 420, m), "a", 1.0, 0.8, r) * dsp.env_adsr(m, 0.03, 0.05, 0.7, 0.04)
    m2 = n_of(0.22)
    choo = dsp.highpass(dsp.noise(m2, r), 2000) * dsp.env_adsr(m2, 0.005, 0.05, 0.5, 0.12) * 2
    choo += 0.5 * voiced(dsp.glide(380, 250, m2), "u", 1.0, 1.0, r) * dsp.env_adsr(m2, 0.005, 0.05, 0.4, 0.1)
    return dsp.mix(n, (0.0, 0.5 * ah / (np.abs(ah).max() + 1e-9)), (0.18, choo))


@clip(25)
def snore(dur, r):
    n = n_of(dur)
    m = n_of(1.0)
    t = np.arange(m) / SR
    rattle = voiced(np.full(m, 32.0), "o", 0.8, 1.5, r, 0.1) * np.sin(np.pi * t / t[-1]) ** 1.5
    rattle *= 0.6 + 0.4 * np.sin(2 * np.pi * 32 * t)
    m2 = n_of(0.6)
    out = dsp.bandpass(dsp.noise(m2, r), 600, 1) * np.sin(np.linspace(0, np.pi, m2)) * 0.3
    return dsp.mix(n, (0.0, rattle), (1.05, out))


@clip(26)
def flirty_hostess(dur, r):
    x = say("ge1 ge1, lai2 wan2 ma5? hei1 hei1", "f3", 75, 145)
    x = dsp.pitch_shift(x, 250)
    return room(x, r, 0.4, 0.12)


@clip(27)
def weary_sighs(dur, r):
    """Long tired groans and sighs: 'ai~', 'en~'."""
    n = n_of(dur)
    parts, t = [], 0.2
    while t < dur - 1.5:
        d = r.uniform(1.2, 2.5)
        m = n_of(d)
        f0 = r.uniform(230, 300)
        f = f0 * dsp.glide(1.15, 0.75, m) * (1 + 0.06 * np.sin(np.linspace(0, np.pi, m)))
        v = voiced(dsp.vibrato(f, 4.5, 0.015), r.choice(["a", "e", "o"]), 1.15, 0.6, r, 0.02)
        v *= dsp.env_adsr(m, 0.25, 0.3, 0.7, 0.6)
        parts.append((t, v / (np.abs(v).max() + 1e-9) * r.uniform(0.6, 1)))
        t += d + r.uniform(0.6, 1.5)
    return room(dsp.mix(n, *parts), r, 0.6, 0.15)


@clip(28)
def girl_crying(dur, r):
    return room(cry(r, dur, 390, 1.3, "a"), r, 0.4, 0.1)


@clip(29)
def ghost_wail(dur, r):
    n = n_of(dur)
    f = dsp.vibrato(dsp.glide(500, 900, n) * (1 + 0.25 * np.sin(np.linspace(0, 2 * np.pi, n))), 7, 0.04)
    x = voiced(f, "u", 1.3, 0.3, r) * dsp.env_adsr(n, 0.3, 0.2, 0.8, 0.4)
    x = x / (np.abs(x).max() + 1e-9) + 0.3 * whoosh(r, dur, 400, 2000)
    return room(dsp.sox_fx(x, "flanger 0 3 0 70 0.5"), r, 2.0, 0.4)


@clip(30)
def evil_laugh(dur, r):
    x = laugh(r, 5, 95, 0.85, "a", rate=4.5, fall=0.8, tail_breath=False)
    return room(x, r, 1.2, 0.35)


@clip(36)
def man_laughs(dur, r):
    n = n_of(dur)
    return room(dsp.mix(n, (0.05, laugh(r, 9, 135, 1.0, "a", rate=5.5)),
                        (1.9, laugh(r, 6, 125, 1.0, "e", rate=5))), r, 0.4, 0.1)


@clip(38)
def man_cough(dur, r):
    n = n_of(dur)
    m = n_of(0.18)
    c = voiced(dsp.glide(160, 120, m), "a", 0.9, 2.0, r, 0.1) * dsp.env_adsr(m, 0.004, 0.04, 0.4, 0.1)
    c += 0.6 * dsp.bandpass(dsp.noise(m, r), 1500, 0.8) * dsp.env_adsr(m, 0.002, 0.03, 0.3, 0.1)
    c /= np.abs(c).max() + 1e-9
    return dsp.mix(n, (0.0, c), (0.22, 0.7 * c))


@clip(40)
def man_shout(dur, r):
    return room(scream(r, dur * 0.8, 230, 1.0, "a", 0.85), r, 0.5, 0.15)


@clip(42)
def boy_crying(dur, r):
    return room(cry(r, dur, 340, 1.22, "a", 0.9), r, 0.4, 0.1)


@clip(44)
def baby_giggles(dur, r):
    n = n_of(dur)
    parts, t = [], 0.1
    while t < dur - 0.8:
        x = laugh(r, int(r.integers(3, 7)), r.uniform(400, 500), 1.6, r.choice(["e", "a"]), rate=7, fall=0.9)
        parts.append((t, dsp.stereo(x, r.uniform(-0.3, 0.3))))
        t += len(x) / SR + r.uniform(0.1, 0.6)
    return room(dsp.mix(n, *parts), r, 0.4, 0.1)


@clip(45)
def baby_crying(dur, r):
    return room(cry(r, dur, 470, 1.6, "e", 1.4), r, 0.3, 0.08)


@clip(46)
def burp(dur, r):
    n = n_of(dur)
    m = n_of(0.42)
    f = 75 * (1 + 0.15 * dsp.lowpass(r.standard_normal(m), 40) / 0.05)
    f = np.clip(f, 40, 130)
    x = voiced(f, "o", 0.85, 0.8, r, 0.2) * dsp.env_adsr(m, 0.02, 0.1, 0.7, 0.15)
    return dsp.mix(n, (0.02, x))


@clip(47)
def yawn(dur, r):
    n = n_of(dur)
    m = n_of(3.2)
    k = np.linspace(0, 1, m)
    f = 180 * (1 + 0.6 * np.sin(np.pi * k ** 0.8)) * dsp.glide(1, 0.7, m)
    y = voiced_morph(f, "a", "o", 1.0, 0.9, r, at=0.66, width=0.2) * dsp.env_adsr(m, 0.4, 0.4, 0.8, 0.8)
    ms = n_of(1.0)
    sigh = dsp.bandpass(dsp.noise(ms, r), 900, 1) * dsp.env_adsr(ms, 0.1, 0.2, 0.6, 0.6) * 0.4
    return dsp.mix(n, (0.1, y / (np.abs(y).max() + 1e-9)), (3.4, sigh))


@clip(48)
def kids_laughing(dur, r):
    return room(crowd_laugh(dur, r, people=6, f0_range=(300, 420)), r, 0.6, 0.12)


@clip(52)
def hearty_laugh(dur, r):
    n = n_of(dur)
    return room(dsp.mix(n, (0.05, laugh(r, 10, 150, 1.0, "a", rate=6, fall=0.7)),
                        (2.0, laugh(r, 5, 140, 1.0, "o", rate=5))), r, 0.5, 0.12)


@clip(55)
def fart(dur, r):
    n = n_of(dur)
    m = n_of(0.6)
    f = 70 + 25 * np.sin(2 * np.pi * 3 * np.arange(m) / SR) + 15 * dsp.lowpass(r.standard_normal(m), 30) / 0.05
    f = np.clip(f, 35, 140)
    x = dsp.osc(f, kind="square") * (0.6 + 0.4 * np.abs(dsp.lowpass(r.standard_normal(m), 20)) / 0.05)
    x = dsp.lowpass(x, 700) * dsp.env_adsr(m, 0.01, 0.1, 0.8, 0.15)
    return dsp.mix(n, (0.02, x))


# Spoken and comic lines (Mandarin speech, our own words)

def phone_band(x):
    return dsp.bandpass(x, 1200, 0.7)


@clip(37)
def phone_bill_reminder(dur, r):
    n = n_of(dur)
    m = n_of(1.0)
    ring = (np.sin(2 * np.pi * 450 * np.arange(m) / SR) * dsp.env_adsr(m, 0.01, 0, 1, 0.02)) * 0.5
    text = ("nin2 hao3, zhe4 li3 shi4 qing1 lan2 tong1 xin4. nin2 de5 hua4 fei4 yi3 jing1 qian4 fei4 "
            "yi4 bai3 ling2 ba1 yuan2, qing3 zai4 jin1 tian1 zhi1 nei4 jiao3 qing1, fou3 ze2 jiang1 "
            "ting2 ji1. xie4 xie4!")
    v = phone_band(say(text, "f2", 60, 180))
    return dsp.mix(n, (0.1, ring), (1.4, ring), (2.6, v))


@clip(43)
def baby_voice_jokes(dur, r):
    n = n_of(dur)
    lines = ["ma1 ma1, wo3 yao4 chi1 tang2 guo3!", "bu4 gei3? na4 wo3 jiu4 ku1 le5 o1!",
             "wa1, wa1, wa1!", "hei1 hei1, pian4 ni3 de5!", "ba4 ba4 ye3 yao4 chi1 ma5?"]
    pieces = []
    for i, line in enumerate(lines):
        pieces.append(say(line, "f4", 80, 150, cents=550 + 50 * i))
        pieces.append(laugh(r, 4, 450, 1.6, "e", rate=7, gain=0.6, tail_breath=False))
    return room(seq(n, r, pieces, 0.1, (0.1, 0.3)), r, 0.4, 0.1)


@clip(49)
def zhao_erbao_story(dur, r):
    n = n_of(dur)
    lines = ["da4 jia1 hao3, wo3 shi4 zhao4 er4 bao3!",
             "jin1 tian1 wo3 qu4 mai3 cai4, lao3 ban3 shuo1, bai2 cai4 liang3 kuai4 yi4 jin1.",
             "wo3 shuo1: pian2 yi2 dian3 ba5, lao3 ban3!",
             "ta1 shuo1: hao3, yi2 kuai4 jiu3.",
             "wo3 yi4 mo1 kou3 dai4, ai1 ya1, wo3 mei2 dai4 qian2!"]
    pieces = []
    for i, line in enumerate(lines):
        pieces.append(say(line, "m1", 55 + 10 * (i % 3), 165))
        if i in (3, 4):
            pieces.append(crowd_laugh(1.4, r, people=8) * 0.5)
    pieces.append(rimshot(0.8, r))
    return room(seq(n, r, pieces, 0.1, (0.15, 0.35)), r, 0.5, 0.12)


@clip(51)
def fang_yiming_talk(dur, r):
    n = n_of(dur)
    lines = ["ge4 wei4 lao3 tie3, wo3 shi4 fang1 yi1 ming2.",
             "you3 ren2 wen4 wo3, ni3 wei4 shen2 me5 zhe4 me5 pang4?",
             "wo3 shuo1, wo3 bu2 shi4 pang4, wo3 shi4 kuan1 rong2!",
             "zuo2 tian1 wo3 jian3 fei2, san1 tian1 shou4 le5 ban4 jin1.",
             "jin1 tian1 chi1 le5 yi4 wan3 mian4, you4 hui2 lai2 le5 yi4 jin1!",
             "suo3 yi3 a5, pang4 bu2 shi4 wo3 de5 cuo4, shi4 mian4 de5 cuo4!"]
    pieces = []
    for i, line in enumerate(lines):
        pieces.append(say(line, "m3", 45 + 8 * (i % 2), 155))
        if i in (2, 4, 5):
            pieces.append(crowd_laugh(1.6, r, people=10) * 0.5)
    return room(seq(n, r, pieces, 0.1, (0.2, 0.45)), r, 0.5, 0.1)


@clip(53)
def be_decent(dur, r):
    return room(say("zuo4 ren2 yao4 hou4 dao4 dian3!", "m3", 45, 140), r, 0.4, 0.1)


@clip(65)
def kids_quarrel(dur, r):
    n = n_of(dur)
    a = [("ni3 shi4 ben4 dan4!", 0), ("wo3 yao4 gao4 su4 lao3 shi1!", 0), ("ni3 huai4!", 0),
         ("hng, bu4 gen1 ni3 wan2 le5!", 0)]
    b = [("ni3 cai2 shi4 ben4 dan4!", 1), ("gao4 jiu4 gao4, wo3 bu2 pa4!", 1), ("ni3 geng4 huai4!", 1),
         ("bu4 wan2 jiu4 bu4 wan2!", 1)]
    pieces = []
    for (ta, _), (tb, _) in zip(a, b):
        pieces.append(say(ta, "f4", 85, 175, cents=500))
        pieces.append(say(tb, "m2", 80, 180, cents=700))
    return room(seq(n, r, pieces, 0.05, (0.05, 0.2)), r, 0.3, 0.08)


@clip(39)
def whipping(dur, r):
    n = n_of(dur)
    parts, t, i = [], 0.2, 0
    shouts = ["ai1 yo1!", "a1!", "bie2 da3 le5!", "ai1 yo1 wei1!", "wo3 cuo4 le5!"]
    while t < dur - 1.5:
        crack = whoosh(r, 0.25, 500, 3000, 2.0) * 0.5
        snap = dsp.highpass(dsp.noise(n_of(0.05), r), 2000) * decay(0.05, 0.005) * 3
        parts.append((t, dsp.stereo(crack, -0.2)))
        parts.append((t + 0.23, dsp.stereo(snap, -0.1)))
        if i % 2 == 0:
            s = say(shouts[(i // 2) % len(shouts)], "m3", 60, 170)
            parts.append((t + 0.4, dsp.stereo(s * 0.9, 0.2)))
            t += 0.4 + len(s) / SR + r.uniform(0.4, 0.9)
        else:
            t += r.uniform(0.7, 1.1)
        i += 1
    return room(dsp.mix(n, *parts), r, 0.7, 0.2)


def punch(r):
    return thud(r, r.uniform(70, 110), 0.3, 0.8, 0.05) + 0.6 * dsp.lowpass(dsp.noise(n_of(0.3), r), 2000) * decay(0.3, 0.02)


def slap(r):
    return dsp.bandpass(dsp.noise(n_of(0.15), r), 2200, 0.8) * decay(0.15, 0.012) * 2


@clip(64)
def beating(dur, r):
    n = n_of(dur)
    parts, t, i = [], 0.1, 0
    shouts = ["ai1 yo1!", "o1!", "bie2 da3!", "a1!"]
    while t < dur - 0.8:
        hit = punch(r) if r.random() < 0.6 else slap(r)
        parts.append((t, dsp.stereo(hit, r.uniform(-0.4, 0.4))))
        if i % 3 == 2:
            s = say(shouts[(i // 3) % len(shouts)], "m1", 55, 170)
            parts.append((t + 0.15, dsp.stereo(s * 0.8, 0.3)))
            t += len(s) / SR + 0.3
        t += r.uniform(0.2, 0.45)
        i += 1
    return room(dsp.mix(n, *parts), r, 0.6, 0.15)


@clip(54)
def street_fight(dur, r):
    n = n_of(dur)
    murmur = crowd_laugh(dur, r, people=6, f0_range=(110, 200), density=0.6) * 0.25
    murmur = dsp.lowpass(murmur, 1200)
    shouts = ["da3 ta1!", "zhu4 shou3!", "bie2 da3 le5!", "kuai4 bao4 jing3!", "ni3 deng3 zhe5!", "zou3 kai1!"]
    voices = ["m3", "m1", "f3", "f2", "m7", "m3"]
    parts, t, i = [], 0.3, 0
    while t < dur - 1.0:
        for _ in range(int(r.integers(2, 5))):
            hit = punch(r) if r.random() < 0.7 else slap(r)
            parts.append((t, dsp.stereo(hit, r.uniform(-0.6, 0.6))))
            t += r.uniform(0.15, 0.35)
        if r.random() < 0.25:
            parts.append((t, dsp.stereo(glass(r, 1.2) .mean(axis=1) * 0.6, r.uniform(-0.5, 0.5))))
        k = i % len(shouts)
        s = say(shouts[k], voices[k], 60 + 10 * (k % 3), 175)
        parts.append((t, dsp.stereo(s, r.uniform(-0.7, 0.7))))
        t += len(s) / SR + r.uniform(0.3, 1.0)
        i += 1
    return room(murmur + dsp.mix(n, *parts), r, 0.8, 0.15)


# Weapons, vehicles, nature, household

@clip(57)
def sword_fight(dur, r):
    n = n_of(dur)
    parts, t = [], 0.05
    while t < dur - 0.4:
        parts.append((t, dsp.stereo(whoosh(r, 0.2, 800, 3000, 2) * 0.5, r.uniform(-0.6, 0.6))))
        parts.append((t + 0.17, dsp.stereo(metal_hit(r, 0.7), r.uniform(-0.6, 0.6))))
        t += r.uniform(0.25, 0.55)
    return room(dsp.mix(n, *parts), r, 0.6, 0.15)


@clip(58)
def gunfight(dur, r):
    n = n_of(dur)
    parts, t = [], 0.1
    while t < dur - 1.2:
        pan = r.uniform(-0.9, 0.9)
        size = r.uniform(0.7, 1.4)
        burst = int(r.integers(1, 6))
        for k in range(burst):
            parts.append((t + k * 0.11, dsp.stereo(gunshot(r, size) * r.uniform(0.5, 1), pan)))
        if r.random() < 0.3:  # ricochet
            m = n_of(0.5)
            ric = dsp.osc(dsp.glide(3500, 1200, m), kind="sine") * dsp.env_adsr(m, 0.005, 0.1, 0.5, 0.3) * 0.3
            parts.append((t + burst * 0.11, dsp.stereo(ric, -pan)))
        t += burst * 0.11 + r.uniform(0.2, 0.9)
    return room(dsp.mix(n, *parts), r, 1.5, 0.3)


@clip(76)
def single_shot(dur, r):
    n = n_of(dur)
    shell = [(0.6 + 0.12 * k, dsp.stereo(coin(r, 5200 + 300 * k) * 0.2 * (0.6 ** k), 0.5)) for k in range(3)]
    return room(dsp.mix(n, (0.02, gunshot(r, 1.3, 1.8, 0.6)), *shell), r, 1.8, 0.35)


@clip(84)
def pistol_shots(dur, r):
    n = n_of(dur)
    return room(dsp.mix(n, *[(0.05 + 0.55 * k, gunshot(r, 0.9)) for k in range(3)]), r, 1.2, 0.3)


@clip(85)
def rifle_bursts(dur, r):
    n = n_of(dur)
    parts, t = [], 0.05
    for burst in (8, 5, 10):
        for k in range(burst):
            parts.append((t, gunshot(r, 0.7, 0.5, 0.2) * r.uniform(0.8, 1)))
            t += 0.095
        t += 0.35
    return room(dsp.mix(n, *parts), r, 1.2, 0.25)


@clip(59)
def helicopter(dur, r):
    n = n_of(dur)
    t = np.arange(n) / SR
    near = np.clip(t / dur * 1.3, 0.2, 1.0)
    blade = (0.5 + 0.5 * np.cos(2 * np.pi * 13 * t)) ** 8
    chop = dsp.lowpass(dsp.noise(n, r, "pink"), 900) * blade * 3
    turbine = dsp.osc(np.full(n, 2100.0) * (1 + 0.01 * np.sin(2 * np.pi * 0.3 * t))) * 0.05
    hum = dsp.lowpass(dsp.osc(np.full(n, 52.0), kind="saw"), 300) * 0.3
    x = (chop + turbine + hum) * near
    pan = np.clip(-1 + 2 * t / dur, -1, 1)
    return np.stack([x * np.cos((pan + 1) * np.pi / 4), x * np.sin((pan + 1) * np.pi / 4)], axis=1)


@clip(60)
def will_o_wisp(dur, r):
    n = n_of(dur)
    flame = whoosh(r, dur, 300, 1500, 1.0) + 0.6 * whoosh(r, dur, 1800, 500, 1.2)
    t = np.arange(n) / SR
    wail = dsp.osc(dsp.vibrato(600 * 2 ** (0.5 * np.sin(2 * np.pi * 0.4 * t)), 6, 0.02)) * 0.3
    drone = dsp.lowpass(dsp.osc(np.full(n, 55.0), kind="saw"), 200) * 0.3
    return room(flame + (wail + drone) * np.sin(np.linspace(0, np.pi, n)), r, 2.0, 0.4)


@clip(61)
def police_siren(dur, r):
    n = n_of(dur)
    t = np.arange(n) / SR
    f = 650 + 850 * (0.5 - 0.5 * np.cos(2 * np.pi * t / 2.6))
    x = siren(f, "saw", 3500)
    near = np.minimum(1, 0.4 + t / dur)
    return room(x * near, r, 1.0, 0.2)


@clip(66)
def ambulance(dur, r):
    n = n_of(dur)
    t = np.arange(n) / SR
    f = np.where((t // 0.45) % 2 == 0, 960.0, 770.0)
    f = dsp.lowpass(f - f.mean(), 200) + f.mean()
    return room(siren(f, "square", 3000), r, 0.8, 0.2)


@clip(62)
def crow_flying_over(dur, r):
    n = n_of(dur)
    parts = [(0.1 + 0.45 * k, dsp.stereo(crow_caw(r, 560 - 20 * k), -0.7 + 0.6 * k)) for k in range(3)]
    flaps = []
    for k in range(10):
        f = whoosh(r, 0.12, 300, 900, 1) * 0.6
        flaps.append((0.05 + 0.2 * k, dsp.stereo(f, -0.9 + 0.18 * k)))
    return room(dsp.mix(n, *parts, *flaps), r, 1.2, 0.25)


@clip(63)
def wolf_howl(dur, r):
    n = n_of(dur)
    m = n_of(3.6)
    k = np.linspace(0, 1, m)
    f = np.interp(k, [0, 0.3, 0.65, 1.0], [330, 590, 560, 300])
    f = dsp.vibrato(dsp.lowpass(f - 450, 4) + 450, 5, 0.01)
    x = voiced(f, "u", 1.2, 0.3, r) * dsp.env_adsr(m, 0.3, 0.3, 0.85, 0.8)
    return room(dsp.mix(n, (0.1, x / (np.abs(x).max() + 1e-9))), r, 2.5, 0.35)


@clip(67)
def car_start(dur, r):
    n = n_of(dur)
    mc = n_of(1.3)
    crank_f = 9 + 3 * np.sin(np.linspace(0, 8, mc))
    crank = engine(crank_f, r, 0.8, 1500) * 0.5 + 0.2 * dsp.osc(np.full(mc, 180.0), kind="saw") * 0.3
    me = n - mc
    t = np.arange(me) / SR
    rpm = 14 + 40 * np.exp(-t / 0.3) * (t > 0) + 25 * np.exp(-((t - 3.0) / 0.5) ** 2) + 30 * np.exp(-((t - 4.5) / 0.4) ** 2)
    run = engine(rpm, r, 0.3, 2500)
    crank = crank / (np.abs(crank).max() + 1e-9) * 0.6 * dsp.env_adsr(mc, 0.02, 0, 1, 0.08)
    run = run / (np.abs(run).max() + 1e-9) * dsp.env_adsr(me, 0.03, 0, 1, 0.05)
    return dsp.stereo(dsp.mix(n, (0.0, crank), ((mc - n_of(0.05)) / SR, run)))


@clip(68)
def drift(dur, r):
    n = n_of(dur)
    t = np.arange(n) / SR
    rpm = 60 + 30 * np.sin(np.pi * t / dur)
    eng = engine(rpm, r, 0.3, 3000) * 0.4
    sq_env = np.clip((t - 0.8) / 0.2, 0, 1) * np.clip((dur - 0.3 - t) / 0.5, 0, 1)
    squeal = dsp.osc(1300 + 250 * dsp.lowpass(r.standard_normal(n), 8) / 0.02, kind="saw")
    squeal = dsp.bandpass(squeal, 1600, 1.2) + 0.5 * dsp.bandpass(dsp.noise(n, r), 2500, 1.5)
    x = eng / (np.abs(eng).max() + 1e-9) * 0.6 + squeal / (np.abs(squeal).max() + 1e-9) * sq_env
    pan = np.clip(-0.8 + 1.6 * t / dur, -1, 1)
    return np.stack([x * np.cos((pan + 1) * np.pi / 4), x * np.sin((pan + 1) * np.pi / 4)], axis=1)


@clip(69)
def train_horn(dur, r):
    return room(horn([311, 370, 466], dur * 0.85, r, 2500, 0.05), r, 1.5, 0.3)


@clip(71)
def brake_squeal(dur, r):
    n = n_of(dur)
    f = 2800 + 200 * dsp.lowpass(r.standard_normal(n), 15) / 0.025
    x = dsp.osc(dsp.glide(1, 0.8, n) * f) * dsp.env_adsr(n, 0.05, 0.1, 0.9, 0.25)
    x += 0.4 * dsp.bandpass(dsp.noise(n, r), 1500, 1) * dsp.env_adsr(n, 0.02, 0.1, 0.7, 0.3)
    return x


@clip(72)
def truck_horn(dur, r):
    return room(horn([155, 196], dur * 0.8, r, 1800, 0.04), r, 1.2, 0.25)


@clip(73)
def fire_alarm_bell(dur, r):
    n = n_of(dur)
    parts, t, on = [], 0.0, True
    while t < dur:
        seg = 3.0 if on else 0.8
        if on:
            k = 0
            while k * (1 / 18) < seg and t + k / 18 < dur:
                parts.append((t + k / 18, bell(1050, 0.25, r, (1, 2.12, 2.9, 4.2, 5.3), tau=0.6, bright=1.3) * 0.7))
                k += 1
        t += seg
        on = not on
    return dsp.mix(n, *parts)


@clip(74)
def dogs_barking(dur, r):
    n = n_of(dur)
    parts, t = [], 0.2
    while t < dur - 0.6:
        burst = int(r.integers(1, 4))
        big = r.random() < 0.6
        for k in range(burst):
            parts.append((t, dsp.stereo(dog_bark(r, 380 if big else 700, 0.22 if big else 0.15, 1.0 if big else 1.3),
                                        -0.4 if big else 0.5)))
            t += r.uniform(0.25, 0.4)
        t += r.uniform(0.4, 1.4)
    return room(dsp.mix(n, *parts), r, 1.0, 0.2)


@clip(75)
def glass_smash(dur, r):
    n = n_of(dur)
    return room(dsp.mix(n, (0.1, dsp.stereo(thud(r, 90, 0.4, 1.0, 0.05))), (0.1, glass(r, dur - 0.2))), r, 0.8, 0.15)


@clip(77)
def gong(dur, r):
    """A large gong: a soft mallet thump, then a bloom of inharmonic partials
    that swells into the upper range and dies slowly, with a little shimmer."""
    n = n_of(dur)
    m = n_of(dur - 0.1)
    t = np.arange(m) / SR
    x = np.zeros(m)
    for i in range(40):
        f = 95 * (1 + i * 0.61) ** 1.35 * r.uniform(0.97, 1.03)
        if f > 6000:
            break
        bloom = 1 - np.exp(-t / (0.02 + 0.05 * i / 10))  # upper partials arrive later
        a = 1.0 / (1 + 0.15 * i)
        tau = 2.2 / (1 + f / 900)
        x += a * np.sin(2 * np.pi * f * (1 - 0.004 * np.exp(-t / 0.3)) * t + r.random() * 6.28) * bloom * np.exp(-t / tau)
    x *= 1 + 0.12 * np.sin(2 * np.pi * 3.2 * t)
    x = x / (np.abs(x).max() + 1e-9) + 0.8 * thud(r, 75, dur - 0.1, 0.3, 0.15)
    x *= np.clip((t[-1] - t) / 1.2, 0, 1) ** 1.5  # let it die away inside the clip
    return room(dsp.mix(n, (0.02, x)), r, 2.0, 0.25)


@clip(86)
def temple_bell(dur, r):
    n = n_of(dur)
    x = bell(196, dur - 0.05, r, ratios=(0.5, 1.0, 1.2, 1.5, 2.0, 2.6, 3.0, 4.1, 5.4, 6.8, 8.9), tau=3.0, bright=1.6)
    x += 0.6 * thud(r, 90, dur - 0.05, 0.5, 0.08)  # the wooden beam striking
    return room(dsp.mix(n, (0.01, x)), r, 1.6, 0.25)


@clip(81)
def thunderstorm(dur, r):
    return thunder(dur, r, 0.3) + 0.15 * rain(dur, r, 0.6)


@clip(82)
def heavy_rain(dur, r):
    n = n_of(dur)
    x = rain(dur, r, 1.5)
    far = thunder(6.0, r, 0.5) * 0.35
    return x + dsp.mix(n, (dur * 0.55, dsp.lowpass(far, 400)))


@clip(83)
def motorbike(dur, r):
    n = n_of(dur)
    t = np.arange(n) / SR
    rpm = 28 + 40 * np.clip((t - 0.5) / 1.5, 0, 1) ** 1.3 - 15 * np.clip((t - 2.6) / 1.0, 0, 1)
    x = engine(rpm, r, 0.5, 2200)
    return x * np.minimum(1, 0.5 + t / 2)


@clip(87)
def toilet_flush(dur, r):
    n = n_of(dur)
    t = np.arange(n) / SR
    lever = dsp.mix(n_of(0.2), (0, thud(r, 300, 0.15, 1.0, 0.01) * 0.5))
    rush = dsp.lowpass(dsp.noise(n, r, "pink"), 2500) * np.clip((t - 0.3) / 0.4, 0, 1) * np.exp(-np.maximum(t - 2.5, 0) / 1.5)
    gurgle = dsp.mix(n, *[(r.uniform(0.5, 5.5), bubble(r, r.uniform(150, 500), r.uniform(0.03, 0.1)) * 0.4) for _ in range(120)])
    refill = dsp.bandpass(dsp.noise(n, r), 3500, 2) * np.clip((t - 4.0) / 1.0, 0, 1) * 0.15
    return dsp.mix(n, (0.05, lever)) + rush + gurgle + refill


@clip(88)
def door_knocks(dur, r):
    n = n_of(dur)
    parts = []
    for group, start in ((3, 0.2), (3, 1.8), (4, 3.3)):
        for k in range(group):
            parts.append((start + 0.22 * k, knock(r, r.uniform(170, 200))))
    return room(dsp.mix(n, *parts), r, 0.5, 0.15)


@clip(89)
def pouring_coins(dur, r):
    n = n_of(dur)
    t_end = dur - 0.5
    parts = []
    count = int(45 * t_end)
    for _ in range(count):
        t = r.uniform(0.1, t_end)
        dens = np.sin(np.pi * t / t_end) ** 0.5
        if r.random() > dens:
            continue
        parts.append((t, dsp.stereo(coin(r) * r.uniform(0.1, 0.5), r.uniform(-0.7, 0.7))))
    return room(dsp.mix(n, *parts), r, 0.4, 0.1)


@clip(90)
def pouring_water(dur, r):
    n = n_of(dur)
    t = np.arange(n) / SR
    env = np.clip((t - 0.2) / 0.3, 0, 1) * np.clip((dur - 0.4 - t) / 0.5, 0, 1)
    stream = dsp.bandpass(dsp.noise(n, r, "pink"), 900, 0.7) * env
    fill = np.clip(t / dur, 0, 1)
    bubbles = []
    for _ in range(int(dur * 40)):
        tb = r.uniform(0.3, dur - 0.5)
        bubbles.append((tb, bubble(r, r.uniform(300, 700) * (1 + 1.2 * tb / dur), r.uniform(0.03, 0.08)) * 0.35))
    x = stream + dsp.mix(n, *bubbles) * env
    return dsp.stereo(x) + dsp.stereo(0.1 * dsp.highpass(dsp.noise(n, r), 4000) * env * fill, 0.3)


# Jingles, intros and songs: our own chords and melodies

A_MIN = [[57, 60, 64], [53, 57, 60], [48, 52, 55], [55, 59, 62]]  # Am F C G
D_MIN_DRAMA = [[50, 53, 57], [46, 50, 53], [48, 52, 55], [45, 49, 52]]  # Dm Bb C A


def drum_pattern(song, start, bars, r, kick_beats=(0, 2), snare_beats=(1, 3), hats=2, vel=1.0):
    for b in range(bars):
        base = start + 4 * b
        for k in kick_beats:
            song.hit(base + k, kick(r, vel))
        for s in snare_beats:
            song.hit(base + s, snare(r, 0.7 * vel))
        for h in range(4 * hats):
            song.hit(base + h / hats, hat(r, 0.3 * vel), 0.3)


@clip(31)
def power_intro(dur, r):
    """Epic opener: timpani build, brass stabs on a minor progression, full drums."""
    s = Song(dur, 96, r)
    beats = int(dur / s.beat)
    for k in range(16):  # timpani roll swelling into the first chord
        s.hit(k / 4, timpani(r, 55, 0.2 + 0.05 * k))
    for bar in range(1, beats // 4):
        ch = D_MIN_DRAMA[bar % 4]
        s.chord(4 * bar, [m + 12 for m in ch], 4, inst_strings, 0.6)
        s.note(4 * bar, ch[0] - 12, 4, inst_bass, 0.8)
        for hit in (0, 1.5, 3):
            s.chord(4 * bar + hit, ch + [ch[0] + 12], 0.4, inst_brass, 0.8)
    s.hit(4, crash(r, 0.8, 2.5))
    drum_pattern(s, 8, beats // 4 - 3, r, kick_beats=(0, 1.5, 2, 3.5), vel=0.9)
    mel = walk_melody(r, [D_MIN_DRAMA[i % 4] for i in range(4, beats // 4)], 4, [[1, 1, 2], [1.5, 0.5, 2], [2, 1, 1]], 62, 79)
    s.melody(16, mel, inst_brass, 0.7, 0.1)
    s.hit(beats - 4, crash(r, 0.8, 2.5))
    return room(s.render(), r, 1.5, 0.2)


def edm_track(dur, r, bpm, chords, lead_start_bar, build=True):
    s = Song(dur, bpm, r)
    bars = int(dur / s.beat) // 4
    for bar in range(bars):
        ch = chords[bar % len(chords)]
        s.chord(4 * bar, [m + 12 for m in ch], 4, inst_pad, 0.5, 0.7)
        for e in range(8):
            s.note(4 * bar + e / 2, ch[0] - 12, 0.45, inst_bass, 0.7)
        if bar >= 2:
            drum_pattern(s, 4 * bar, 1, r, kick_beats=(0, 1, 2, 3), snare_beats=(1, 3), hats=2, vel=0.8)
        if bar >= lead_start_bar:
            for e in range(8):
                s.note(4 * bar + e / 2, ch[e % 3] + 24, 0.3, inst_pluck, 0.35, 0.5 if e % 2 else -0.5)
    mel = walk_melody(r, [chords[i % len(chords)] for i in range(lead_start_bar, bars)], 4,
                      [[0.5, 0.5, 1, 1, 1], [1, 0.5, 0.5, 2], [0.75, 0.75, 0.5, 2]], 69, 86)
    s.melody(4 * lead_start_bar, mel, inst_lead, 0.5)
    if build:
        for k in range(16):
            s.hit(4 * (lead_start_bar - 1) + k / 4, snare(r, 0.2 + 0.04 * k))
        s.hit(4 * lead_start_bar, crash(r, 0.7))
    return s.render()


@clip(32)
def stage_opener(dur, r):
    x = edm_track(dur, r, 124, [[57, 60, 64], [53, 57, 60], [48, 52, 55], [55, 59, 62]], 8)
    return room(x, r, 1.0, 0.12)


@clip(33)
def stage_entrance(dur, r):
    x = edm_track(dur, r, 128, [[50, 53, 57], [48, 52, 55], [46, 50, 53], [45, 49, 52]], 4)
    return room(x, r, 1.0, 0.12)


@clip(34)
def lights_on(dur, r):
    n = n_of(dur)
    # The switch thrown at once, then a rising sweep into the chord.
    switch = thud(r, 900, 0.08, click=1.0, tau=0.008) * 0.5
    rise = whoosh(r, 1.5, 300, 6000, 1.5, floor=0.3) * 8
    s = Song(dur, 120, r)
    s.chord(3.0, [60, 64, 67, 72, 76], 6, inst_brass, 1.2)
    s.chord(3.0, [48, 55, 60], 6, inst_strings, 0.8)
    s.hit(3.0, kick(r))
    s.hit(3.0, crash(r, 0.8, 3.0))
    for k in range(8):
        s.note(3.0 + 0.25 * k, 84 + [0, 4, 7, 12][k % 4], 1.5, inst_bell, 0.3, -0.6 + 0.17 * k)
    return room(dsp.mix(n, (0.0, dsp.stereo(switch)), (0.0, dsp.stereo(rise))) + s.render(), r, 1.5, 0.2)


@clip(35)
def lights_off(dur, r):
    n = n_of(dur)
    m = n_of(1.6)
    f = dsp.glide(880, 55, m)
    down = dsp.lowpass(dsp.osc(f, kind="saw"), 3000) * dsp.env_adsr(m, 0.01, 0.1, 0.9, 0.3)
    hum = dsp.osc(np.full(n_of(1.0), 100.0), kind="saw") * decay(1.0, 0.3) * 0.3
    return room(dsp.mix(n, (0.0, down * 0.7), (0.05, hum), (1.6, thud(r, 60, 1.5, 0.8, 0.3)),
                        (1.6, whoosh(r, 1.2, 3000, 200, 1.0) * 0.5)), r, 1.8, 0.25)


@clip(70)
def desktop_startup(dur, r):
    """A calm start-up theme: a swelling major chord, a rising chime figure and
    a long shimmering pad."""
    s = Song(dur, 72, r)
    prog = [[60, 64, 67, 71], [57, 60, 64, 67], [53, 57, 60, 64], [55, 59, 62, 65]]
    bars = int(dur / s.beat) // 4
    for bar in range(bars):
        ch = prog[bar % 4]
        s.chord(4 * bar, ch, 4.5, inst_pad, 0.8, 0.8)
        s.note(4 * bar, ch[0] - 12, 4, inst_bass, 0.4)
        for k in range(4):
            s.note(4 * bar + k, ch[k % 4] + 24, 2, inst_bell, 0.25, -0.5 + k / 3)
    s.melody(0, [(72, 0.5), (76, 0.5), (79, 0.5), (84, 2.5)], inst_bell, 0.5)
    mel = walk_melody(r, [prog[i % 4] for i in range(1, bars)], 4, [[2, 2], [3, 1], [1, 1, 2]], 72, 88)
    s.melody(4, mel, inst_bell, 0.35)
    return room(s.render(), r, 2.5, 0.35)


@clip(78)
def grand_entrance(dur, r):
    """A swaggering entrance: slow heavy beat, brass fanfare and strings."""
    s = Song(dur, 84, r)
    beats = int(dur / s.beat)
    prog = [[45, 48, 52], [41, 45, 48], [43, 47, 50], [40, 44, 47]]  # Am F G E
    for bar in range(beats // 4):
        ch = prog[bar % 4]
        s.chord(4 * bar, [m + 24 for m in ch], 4, inst_strings, 0.6)
        s.note(4 * bar, ch[0], 2, inst_bass, 0.9)
        s.note(4 * bar + 2, ch[0], 2, inst_bass, 0.8)
        s.hit(4 * bar, timpani(r, hz(ch[0]), 0.8))
        if bar >= 2:
            drum_pattern(s, 4 * bar, 1, r, kick_beats=(0, 2.5), snare_beats=(1, 3), hats=2, vel=0.8)
    fan = [(69, 1), (72, 0.5), (76, 0.5), (81, 2), (79, 1), (77, 1), (76, 2), (None, 0)]
    for start in range(8, beats - 8, 16):
        s.melody(start, fan, inst_brass, 0.8)
        mel = walk_melody(r, [prog[((start + 8) // 4 + i) % 4] for i in range(2)], 4,
                          [[1, 1, 2], [0.5, 0.5, 1, 2]], 64, 81)
        s.melody(start + 8, mel, inst_brass, 0.7)
    s.hit(beats - 4, crash(r, 0.8, 3.0))
    return room(s.render(), r, 1.8, 0.25)


@clip(79)
def magic_air(dur, r):
    n = n_of(dur)
    s = Song(dur, 60, r)
    prog = [[62, 66, 69, 73], [59, 62, 66, 69], [55, 59, 62, 66], [57, 61, 64, 67]]
    bars = int(dur) // 4 + 1
    for bar in range(bars):
        s.chord(4 * bar, prog[bar % 4], 5, inst_pad, 0.8, 0.9)
        for k in range(12):
            m = prog[bar % 4][int(r.integers(4))] + 24 + 12 * int(r.integers(0, 2))
            s.note(4 * bar + k / 3 + r.uniform(0, 0.1), m, 1.5, inst_bell, r.uniform(0.1, 0.3), r.uniform(-0.9, 0.9))
    wind = dsp.stereo(whoosh(r, dur, 400, 2500, 0.8) * 0.2)
    return room(s.render() + wind, r, 3.0, 0.45)


@clip(80)
def news_theme(dur, r):
    """An urgent broadcast-news style opener of our own: pulsing strings,
    brass chords and timpani."""
    s = Song(dur, 112, r)
    beats = int(dur / s.beat)
    prog = [[48, 52, 55], [53, 57, 60], [55, 59, 62], [48, 52, 55], [45, 48, 52], [53, 57, 60], [55, 59, 62], [55, 59, 62]]
    for bar in range(beats // 4):
        ch = prog[bar % len(prog)]
        for e in range(8):
            s.chord(4 * bar + e / 2, [m + 12 for m in ch], 0.45, inst_strings, 0.45)
        s.note(4 * bar, ch[0] - 12, 4, inst_bass, 0.7)
        s.hit(4 * bar, timpani(r, hz(ch[0] - 12) * 2, 0.7))
        s.chord(4 * bar, [m + 12 for m in ch] + [ch[0] + 24], 1.5, inst_brass, 0.9)
    mel = [(72, 1), (76, 0.5), (79, 1.5), (77, 1), (76, 0.5), (74, 0.5), (72, 2), (74, 1), (79, 1),
           (77, 2), (76, 1), (74, 1), (72, 4)]
    s.melody(8, mel, inst_brass, 0.7)
    s.melody(8 + 20, mel, inst_brass, 0.7)
    s.hit(beats - 4, crash(r, 0.8, 2.5))
    return room(s.render(), r, 1.5, 0.25)


def sing(r, notes, beat, syllables="aioae", shift=1.0, vel=1.0):
    """Wordless singing: a vowel per note with a brief dip between notes."""
    parts, t = [], 0.0
    for i, (m, b) in enumerate(notes):
        d = b * beat
        if m is not None:
            nn = n_of(d * 0.92)
            f = dsp.vibrato(np.full(nn, hz(m)), 5.5, 0.012)
            v = voiced(f, syllables[i % len(syllables)], shift, 0.15, r, 0.005)
            v *= dsp.env_adsr(nn, 0.02, 0.05, 0.85, min(0.05, d * 0.3))
            parts.append((t, vel * v / (np.abs(v).max() + 1e-9)))
        t += d
    return dsp.mix(n_of(t + 0.2), *parts)


@clip(50)
def nervous_vocalise(dur, r):
    """A comic, jittery vocalise with wild leaps over woodblock and bass."""
    beat = 60.0 / 150
    s = Song(dur, 150, r)
    beats = int(dur / beat)
    prog = [[50, 53, 57], [48, 52, 55], [46, 50, 53], [45, 49, 52]]
    for bar in range(beats // 4):
        ch = prog[bar % 4]
        for e in range(4):
            s.note(4 * bar + e, ch[0] - 12 + (7 if e % 2 else 0), 0.9, inst_bass, 0.7)
            s.hit(4 * bar + e, woodblock(r, 900 if e % 2 else 1200, 0.5))
        s.chord(4 * bar, [m + 12 for m in ch], 4, inst_strings, 0.35)
    mel = []
    for bar in range(2, beats // 4 - 1):
        ch = prog[bar % 4]
        tones = [m + 12 * o for m in ch for o in (1, 2)]
        for k in range(8):
            mel.append((tones[int(r.integers(len(tones)))] + (12 if r.random() < 0.15 else 0), 0.5))
    voice = sing(r, mel, beat, "aiaoeiua", 1.15, 0.8)
    return room(s.render() + dsp.stereo(dsp.mix(s.n, (8 * beat, voice))), r, 0.8, 0.15)


@clip(56)
def piggyback_folk_song(dur, r):
    """A jolly folk tune on a reed horn with clappers, then sung on 'la'."""
    beat = 60.0 / 132
    s = Song(dur, 132, r)
    beats = int(dur / beat)
    scale = [62, 64, 66, 69, 71, 74, 76, 78, 81]  # D major pentatonic
    phrase = []
    idx = 4
    for k in range(32):
        step = int(r.choice([-2, -1, -1, 1, 1, 2, 0]))
        idx = int(np.clip(idx + step, 0, len(scale) - 1))
        phrase.append((scale[idx], float(r.choice([0.5, 0.5, 1.0]))))
    phrase.append((scale[2], 2.0))
    t = 4.0
    use_voice = False
    voice_parts = []
    while t < beats - 12:
        if use_voice:
            v = sing(r, phrase, beat, "aaoa", 1.2, 0.8)
            voice_parts.append((t * beat, v))
            t += sum(b for _, b in phrase)
        else:
            t = s.melody(t, phrase, inst_suona, 0.7)
        use_voice = not use_voice
    for b in range(beats):
        s.hit(b, woodblock(r, 1000 if b % 2 == 0 else 750, 0.5))
        if b % 2 == 0:
            s.note(b, 50 if (b // 8) % 2 == 0 else 45, 0.9, inst_bass, 0.6)
    x = s.render() + dsp.stereo(dsp.mix(s.n, *voice_parts))
    return room(x, r, 0.8, 0.15)
