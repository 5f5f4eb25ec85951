"""The stream format and container layout of every clip, by button.

Each row: button, label, MPEG version ('1', '2', '2.5'), sample rate, bit rate
in kbit/s (for VBR clips: the bit rate of the Xing frame), VBR range or None,
channel mode ('s' stereo, 'j' joint, 'm' mono), extras, playing time in s.

Extras, in file order:
  id3v2.3:N / id3v2.4:N  an ID3v2 tag of N bytes in all (header included)
  zeros:N                N zero bytes before the first frame
  junk:N                 N bytes that form no valid frame before the first one
  info / xing            an Info (CBR) or Xing (VBR) header in the first frame
  lyrics3, ape, id3v1    tail tags, in that order when several
  cut                    the last frame is incomplete
tools/ and tests/unit/repertoire_test.cpp keep the same table.
"""

from dataclasses import dataclass


@dataclass(frozen=True)
class Row:
    button: int
    label: str
    version: str
    rate: int
    kbps: int
    vbr: tuple | None
    mode: str
    extras: tuple
    length: float

    def has(self, name):
        return any(e == name or e.startswith(name + ":") for e in self.extras)

    def values(self, name):
        return [int(e.split(":")[1]) for e in self.extras if e.startswith(name + ":")]


_T = """
1  段子笑声F5 1 44100 320 - s cut 17.2
2  宝宝笑声F6 1 44100 128 - s cut 16.0
3  多人笑声F7 2 16000 32 - s cut 2.4
4  群众笑声F8 1 44100 128 - j cut 4.0
5  暴笑声F9 2.5 11025 24 - m id3v2.3:2446,id3v1 1.7
6  欢呼掌声 1 44100 192 - j cut 4.2
7  激烈掌声 1 44100 192 - j cut 4.2
8  轻微掌声 1 44100 192 - j cut 3.7
9  羡慕声 2.5 11025 64 - m info 1.3
10 鄙视声 1 44100 192 - j cut 3.1
11 不爽声 2.5 11025 64 - m info 1.2
12 尖叫声F3 1 44100 192 - j cut 9.4
13 搞笑1 1 44100 128 - m cut 0.7
14 搞笑2 1 44100 192 - s zeros:626,cut 3.0
15 搞笑3 1 44100 128 - m cut 0.6
16 搞笑4 1 44100 128 - m cut 1.2
17 搞笑5 1 44100 128 - m - 0.5
18 搞笑6 1 44100 128 - m cut 0.8
19 搞笑7 1 44100 128 - m cut 1.1
20 贱笑 1 44100 192 - j cut 4.8
21 男吻 1 44100 128 - j cut 1.6
22 女吻 1 44100 128 - m ape,id3v1 0.5
23 心跳声 2 22050 80 - m info 4.7
24 打喷嚏 1 44100 192 - j - 0.5
25 打呼噜 1 44100 192 - j cut 1.7
26 女麦骚 2 22050 128 - m ape,id3v1 2.9
27 女呻吟 1 44100 128 - m cut 25.1
28 女孩哭声 2 22050 64 - m cut 7.0
29 女鬼叫声 1 44100 128 - m id3v2.3:4096,id3v1 1.6
30 邪恶笑声 2 22050 128 - m ape,id3v1 1.8
31 气势片头 1 44100 128 - j cut 32.0
32 rade片头 1 44100 128 - s id3v2.3:4096,zeros:417,id3v1 66.7
33 rade入场 1 44100 128 - j lyrics3,ape,id3v1 34.5
34 rade灯亮 1 44100 128 - j ape,id3v1 5.3
35 rade灯灭 1 44100 128 - s id3v2.3:1024,id3v1 4.1
40 男人叫声 1 44100 128 - m id3v2.3:4096,id3v1 0.6
39 鞭打男人 1 44100 128 - s id3v2.3:4096,zeros:417,id3v1 20.9
38 男人咳嗽 1 44100 192 - j - 0.5
50 搞笑忐忑 1 44100 48 - m id3v2.3:1024,id3v1 48.6
36 男人笑声 2 16000 32 - s cut 3.5
42 男孩哭声 2 22050 64 - m id3v2.3:4096,id3v1 10.0
43 娃娃搞笑 1 44100 128 - j cut 15.6
44 婴儿笑声 1 44100 192 - j cut 7.3
45 婴儿哭声 2 22050 64 - m cut 9.3
46 打饱嗝 2 22050 80 - m zeros:261,id3v1 0.6
47 哈欠声 2 22050 80 - m zeros:261,ape,id3v1 4.9
48 小孩笑声 2 16000 32 - s cut 5.2
49 赵二宝搞笑 1 44100 128 - j id3v2.4:1108,info,id3v1 23.5
37 催电话费 1 44100 128 - m id3v2.3:256,id3v1 13.6
51 方一鸣搞笑 2 22050 40 - m id3v2.3:256,ape,id3v1 31.0
52 方一鸣笑声 1 44100 192 - j cut 3.5
53 做人厚道点 1 44100 192 - j cut 2.0
54 打架现场 1 44100 128 - s zeros:417,id3v1 32.5
55 放屁声 1 44100 128 - m ape,id3v1 0.8
56 八戒背媳妇 2 24000 32 - m cut 50.1
57 群斗剑击声 2.5 11025 32 64-96 m id3v2.3:4352,xing,id3v1 3.8
58 枪声枪战 2 22050 128 - j id3v2.3:4096,id3v1 19.0
59 直升飞机 1 44100 192 - j cut 5.1
60 鬼火声 2 24000 32 - m cut 5.6
65 小孩对骂 1 44100 64 - m id3v2.3:256,id3v1 12.3
64 打人 1 44100 128 - j id3v2.3:2446,id3v1 7.7
63 狼叫 2 22050 96 - j id3v2.3:2446,id3v1 4.8
62 乌鸦飞过 1 44100 192 - j cut 2.1
61 警车 1 44100 128 - j lyrics3 10.7
70 Windows 1 44100 128 - j id3v1 28.8
69 火车鸣笛 2 22050 64 144-160 m xing,lyrics3 1.3
68 汽车漂移 1 44100 128 - j cut 4.6
67 汽发动车 1 44100 128 - j cut 7.1
66 救护车 1 44100 192 - j cut 1.8
75 砸玻璃声 1 44100 128 - s zeros:417,id3v1 6.5
74 狗叫音效 2.5 11025 24 - j id3v1 22.1
73 火灾报警 1 44100 192 - m cut 27.1
72 货车鸣笛 2.5 11025 32 64-96 m xing,lyrics3 1.7
71 刹车 2 22050 64 144-160 m xing,lyrics3 1.1
80 新闻联播 1 44100 192 - j cut 21.5
79 魔幻气氛 1 44100 192 - j lyrics3 22.5
78 赌神出场 1 44100 128 - j cut 40.7
77 敲锣声 1 44100 128 - j id3v2.3:4096,id3v2.4:33,id3v1 4.8
76 开枪 1 44100 192 - j cut 2.4
85 AK47开枪 1 44100 128 - s zeros:417,ape,id3v1 3.7
84 手枪声音 1 44100 192 - j cut 2.4
83 摩托车 2.5 11025 128 - m lyrics3 4.0
82 大雨 1 44100 128 - j id3v2.3:2446,id3v1 34.6
81 打雷 1 44100 128 - j cut 8.1
90 倒水 1 44100 128 - j cut 8.8
89 倒硬币 1 44100 128 - j cut 15.9
88 敲门 2 22050 128 - m ape,id3v1 4.9
87 冲马桶 1 44100 192 - m lyrics3 8.0
86 敲钟声 1 44100 128 - j id3v2.3:221,junk:197,id3v1 2.3
"""


def _parse():
    rows = []
    for line in _T.strip().splitlines():
        b, label, ver, rate, kbps, vbr, mode, extras, length = line.split()
        rows.append(Row(int(b), label, ver, int(rate), int(kbps),
                        None if vbr == "-" else tuple(int(v) for v in vbr.split("-")),
                        mode, () if extras == "-" else tuple(extras.split(",")), float(length)))
    return rows


ROWS = _parse()
BY_BUTTON = {r.button: r for r in ROWS}
