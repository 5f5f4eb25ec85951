"""MPEG audio frame headers and the containers around the frames.

Writes the tags and runs of bytes of a clip's row around lame's frames, all
of our own construction and free of dates, so the output is reproducible.
"""

import struct

_BITRATES = {
    "1": [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320],
    "2": [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160],
}
_RATES = {"1": [44100, 48000, 32000], "2": [22050, 24000, 16000], "2.5": [11025, 12000, 8000]}
_VERSION_BITS = {3: "1", 2: "2", 0: "2.5"}
_MODES = {0: "s", 1: "j", 2: "d", 3: "m"}


class Frame:
    def __init__(self, version, kbps, rate, padding, mode, length, spf):
        self.version, self.kbps, self.rate = version, kbps, rate
        self.padding, self.mode, self.length, self.spf = padding, mode, length, spf


def parse_header(b, pos):
    """The Layer III frame whose header starts at pos, or None."""
    if pos + 4 > len(b) or b[pos] != 0xFF or (b[pos + 1] & 0xE0) != 0xE0:
        return None
    vbits = (b[pos + 1] >> 3) & 3
    layer = (b[pos + 1] >> 1) & 3
    bri = b[pos + 2] >> 4
    sri = (b[pos + 2] >> 2) & 3
    if vbits not in _VERSION_BITS or layer != 1 or bri in (0, 15) or sri == 3:
        return None
    version = _VERSION_BITS[vbits]
    kbps = _BITRATES["1" if version == "1" else "2"][bri]
    rate = _RATES[version][sri]
    padding = (b[pos + 2] >> 1) & 1
    mode = _MODES[b[pos + 3] >> 6]
    coef = 144 if version == "1" else 72
    return Frame(version, kbps, rate, padding, mode, coef * kbps * 1000 // rate + padding,
                 1152 if version == "1" else 576)


def frames(b):
    """Offsets and headers of the back-to-back frames of a bare lame output."""
    out, pos = [], 0
    while pos < len(b):
        f = parse_header(b, pos)
        if f is None:
            raise ValueError(f"no frame at {pos}")
        out.append((pos, f))
        pos += f.length
    return out


def side_info_size(f):
    mono = f.mode == "m"
    if f.version == "1":
        return 17 if mono else 32
    return 9 if mono else 17


def rebitrate(b, kbps):
    """Re-heads every frame of a stream encoded without bit reservoir at a
    higher bit rate, filling each frame's extra room with zero ancillary bytes
    (lame refuses some rate/bit-rate pairs that the format allows)."""
    fs = frames(b)
    version = fs[0][1].version
    table = _BITRATES["1" if version == "1" else "2"]
    bri = table.index(kbps)
    coef = 144 if version == "1" else 72
    out, rest = bytearray(), 0
    for pos, f in fs:
        body = b[pos:pos + f.length]
        exact = coef * kbps * 1000
        rest += exact % f.rate
        pad = 0
        if rest >= f.rate:
            rest -= f.rate
            pad = 1
        length = exact // f.rate + pad
        head = bytearray(body[:4])
        head[2] = (bri << 4) | (head[2] & 0x0C) | (pad << 1) | (head[2] & 1)
        frame = bytes(head) + body[4:] + bytes(length - len(body))
        out += frame
    return bytes(out)


def _syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def id3v2(version, total, title, artist="青岚音效"):
    """An ID3v2.3 or v2.4 tag of exactly `total` bytes: title and artist
    frames, then zero padding."""
    body = bytearray()

    def frame(fid, text):
        if version == 3:
            data = b"\x01" + text.encode("utf-16")  # with BOM
            return fid + struct.pack(">I", len(data)) + b"\x00\x00" + data
        data = b"\x03" + text.encode("utf-8")
        return fid + _syncsafe(len(data)) + b"\x00\x00" + data

    for fr in (frame(b"TIT2", title), frame(b"TPE1", artist)):
        if 10 + len(body) + len(fr) <= total:
            body += fr
    if 10 + len(body) > total:
        raise ValueError("tag too small")
    body += bytes(total - 10 - len(body))
    return b"ID3" + bytes([version, 0, 0]) + _syncsafe(len(body)) + bytes(body)


def id3v1(title, track):
    t = title.encode("gbk")[:30]
    return (b"TAG" + t.ljust(30, b"\0") + "青岚音效".encode("gbk").ljust(30, b"\0")
            + b"Qinglan Soundboard".ljust(30, b"\0") + b"2026"
            + b"\0" * 28 + b"\0" + bytes([track]) + bytes([12]))


def apev2(title):
    items = b""
    count = 0
    for key, val in (("Title", title), ("Artist", "青岚音效")):
        v = val.encode("utf-8")
        items += struct.pack("<II", len(v), 0) + key.encode("ascii") + b"\0" + v
        count += 1
    size = len(items) + 32

    def hdr(flags):
        return b"APETAGEX" + struct.pack("<IIII", 2000, size, count, flags) + bytes(8)

    return hdr(0xA0000000) + items + hdr(0x80000000)


def lyrics3v2(title):
    def field(fid, text):
        d = text.encode("gbk")
        return fid + b"%05d" % len(d) + d

    body = b"LYRICSBEGIN" + field(b"IND", "10") + field(b"ETT", title) + field(b"EAR", "青岚音效")
    return body + b"%06d" % len(body) + b"LYRICS200"


def junk(n, seed):
    """n bytes that form no valid frame: the head of a frame cut short, then
    filler without a sync byte."""
    head = bytes([0xFF, 0xFB, 0x90, 0x64])
    x, out = seed & 0xFFFFFFFF, bytearray(head)
    while len(out) < n:
        x = (1103515245 * x + 12345) & 0x7FFFFFFF
        out.append((x >> 16) % 0xFF)  # never 0xFF
    return bytes(out[:n])


def assemble(row, stream):
    """The clip's file: head extras, lame's frames (last one cut short where
    the row says so), tail tags."""
    head = bytearray()
    for e in row.extras:
        if e.startswith("id3v2."):
            ver = int(e[6])
            head += id3v2(ver, int(e.split(":")[1]), row.label)
        elif e.startswith("zeros:"):
            head += bytes(int(e.split(":")[1]))
        elif e.startswith("junk:"):
            head += junk(int(e.split(":")[1]), row.button)
    body = stream
    if row.has("cut"):
        fs = frames(stream)
        pos, last = fs[-1]
        keep = last.length * (30 + (row.button * 7) % 41) // 100
        body = stream[:pos + keep]
    tail = b""
    if row.has("lyrics3"):
        tail += lyrics3v2(row.label)
    if row.has("ape"):
        tail += apev2(row.label)
    if row.has("id3v1"):
        tail += id3v1(row.label, row.button)
    return bytes(head) + body + tail


def crc16(data, crc=0):
    """CRC-16 (polynomial 0x8005, reflected) as the LAME tag uses it."""
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def revbr(b, mapping):
    """Moves each audio frame of a stream encoded without bit reservoir to a
    higher bit rate (mapping: old kbit/s -> new), filling the extra room with
    zero ancillary bytes, and rewrites the Xing/LAME header to match. lame
    will not write MPEG-2.5 frames above 64 kbit/s, which the format allows."""
    fs = frames(b)
    (xpos, xf), audio = fs[0], fs[1:]
    table = _BITRATES["2"]
    coef = 72 if xf.version != "1" else 144
    out = []
    for pos, f in audio:
        kbps = mapping.get(f.kbps, f.kbps)
        length = coef * kbps * 1000 // f.rate
        head = bytearray(b[pos:pos + 4])
        head[2] = (table.index(kbps) << 4) | (head[2] & 0x0C) | (head[2] & 1)  # no padding slot
        body = b[pos + 4:pos + f.length]
        out.append(bytes(head) + body + bytes(length - 4 - len(body)))
    xing = bytearray(b[xpos:xpos + xf.length])
    total = len(xing) + sum(len(fr) for fr in out)
    i = xing.find(b"Xing")
    flags = struct.unpack(">I", xing[i + 4:i + 8])[0]
    p = i + 8 + 4 * bool(flags & 1)
    if flags & 2:
        xing[p:p + 4] = struct.pack(">I", total)
        p += 4
    if flags & 4:
        offsets, acc = [], len(xing)
        for fr in out:
            offsets.append(acc)
            acc += len(fr)
        for k in range(100):
            xing[p + k] = min(255, offsets[k * len(out) // 100] * 256 // total)
        p += 100
    if flags & 8:
        p += 4
    audio_bytes = b"".join(out)
    xing[p + 28:p + 32] = struct.pack(">I", total)
    xing[p + 32:p + 34] = struct.pack(">H", crc16(audio_bytes))
    xing[p + 34:p + 36] = struct.pack(">H", crc16(xing[:p + 34]))
    return bytes(xing) + audio_bytes
