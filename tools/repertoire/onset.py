"""When a clip first sounds, as a gapless decoder (libmpg123, as the engine)
gives it: the time from the first sample its format lets a decoder give to
the first sample above -40 dBFS. A clip with an Info or Xing header is
trimmed by the decoder, so its first sample counts; a clip without one always
starts with lame's encoder delay and the decoder's own delay (1105 samples),
which nothing but the header can remove, so the count starts after those.
"""

import ctypes

import numpy as np

AUDIBLE = 10 ** (-40 / 20)
UNTRIMMABLE_DELAY = 576 + 529  # lame's encoder delay + the decoder's delay

_lib = ctypes.CDLL("libmpg123.so.0")
_lib.mpg123_new.restype = ctypes.c_void_p
_lib.mpg123_new.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_int)]
_lib.mpg123_param.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_long, ctypes.c_double]
_lib.mpg123_open_feed.argtypes = [ctypes.c_void_p]
_lib.mpg123_feed.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
_lib.mpg123_read.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t, ctypes.POINTER(ctypes.c_size_t)]
_lib.mpg123_getformat.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_long),
                                  ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
_lib.mpg123_delete.argtypes = [ctypes.c_void_p]
if hasattr(_lib, "mpg123_init"):
    _lib.mpg123_init()

MPG123_ADD_FLAGS, MPG123_QUIET, MPG123_GAPLESS, MPG123_FORCE_FLOAT = 2, 0x20, 0x40, 0x400
MPG123_OK, MPG123_NEW_FORMAT = 0, -11


def decode(data):
    """(rate, channels, interleaved float samples) as libmpg123 gives them."""
    mh = _lib.mpg123_new(None, None)
    _lib.mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_FORCE_FLOAT, 0.0)
    _lib.mpg123_open_feed(mh)
    _lib.mpg123_feed(mh, data, len(data))
    buf = ctypes.create_string_buffer(1 << 16)
    got = ctypes.c_size_t()
    rate, ch, enc = ctypes.c_long(), ctypes.c_int(), ctypes.c_int()
    out = []
    while True:
        rc = _lib.mpg123_read(mh, buf, len(buf), ctypes.byref(got))
        if rc == MPG123_NEW_FORMAT:
            _lib.mpg123_getformat(mh, ctypes.byref(rate), ctypes.byref(ch), ctypes.byref(enc))
        out.append(np.frombuffer(buf.raw[:got.value], "<f4").copy())
        if rc not in (MPG123_OK, MPG123_NEW_FORMAT):
            break
    _lib.mpg123_delete(mh)
    return rate.value, ch.value, np.concatenate(out)


def lead_in(row, data):
    """Seconds from the first sample a decoder can give to the first audible one."""
    rate, ch, x = decode(data)
    frames = np.abs(x.reshape(-1, ch)).max(axis=1)
    loud = np.flatnonzero(frames > AUDIBLE)
    first = int(loud[0]) if len(loud) else len(frames)
    start = 0 if (row.has("info") or row.has("xing")) else UNTRIMMABLE_DELAY
    return (first - start) / rate
