#!/usr/bin/env python3
"""Draws Tarvel's pictures and writes them into resources/.

Everything is drawn here from shapes, with the standard library only, so the
generated .ico and .bmp files are reproducible byte for byte. They are committed
beside this script: a Windows build needs no Python.

    tools/make-resources.py                 write the resource files
    tools/make-resources.py --sheet x.png   also write an enlarged contact sheet
"""

import argparse
import math
import os
import struct
import zlib

# ---- colours ----------------------------------------------------------------------


def rgb(hex_text, alpha=1.0):
    v = int(hex_text.lstrip("#"), 16)
    return ((v >> 16 & 255) / 255.0, (v >> 8 & 255) / 255.0, (v & 255) / 255.0, alpha)


def mix(c0, c1, t):
    t = min(1.0, max(0.0, t))
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


def linear(x0, y0, c0, x1, y1, c1):
    dx, dy = x1 - x0, y1 - y0
    d2 = dx * dx + dy * dy
    return lambda x, y: mix(c0, c1, ((x - x0) * dx + (y - y0) * dy) / d2)


def radial(cx, cy, r, c0, c1):
    return lambda x, y: mix(c0, c1, math.hypot(x - cx, y - cy) / r)


# Calm palette: soft sky blues and leaf greens, a deep teal for lines.
SKY = rgb("#6EC3DC")
LEAF = rgb("#63B97E")
HILL_BACK = rgb("#86C98F")
HILL_FRONT = rgb("#58AE72")
EDGE = rgb("#2A6F68")
INK = rgb("#1C4A52")
WHITE = rgb("#FBFEFD")
IRIS_IN = rgb("#5FB4DE")
IRIS_OUT = rgb("#24679A")
PUPIL = rgb("#0F2536")
BUTTON_FACE = rgb("#F0F0F0")

# ---- signed distances ---------------------------------------------------------------
# Every shape is a function (x, y) -> signed distance in pixels, negative inside.
# All of them are 1-Lipschitz (they never overstate the distance), which lets the
# renderer skip supersampling wherever a pixel lies wholly inside or outside.


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def round_box(x0, y0, x1, y1, r):
    cx, cy, hw, hh = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def f(x, y):
        qx, qy = abs(x - cx) - hw, abs(y - cy) - hh
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r

    return f


def segment(ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    d2 = dx * dx + dy * dy or 1e-9

    def f(x, y):
        t = min(1.0, max(0.0, ((x - ax) * dx + (y - ay) * dy) / d2))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - width / 2

    return f


def half_plane(nx, ny, c):
    """Inside where nx*x + ny*y > c (n of unit length)."""
    return lambda x, y: c - (nx * x + ny * y)


def intersect(*shapes):
    return lambda x, y: max(s(x, y) for s in shapes)


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def stroke(shape, width):
    return lambda x, y: abs(shape(x, y)) - width / 2


class Arc:
    """A circular arc from (-a, 0) to (a, 0) around (cx, cy), bulging up by h
    (h < 0 bulges down); a straight line when h is 0."""

    def __init__(self, cx, cy, a, h):
        self.cx, self.cy, self.a, self.h = cx, cy, a, h
        if abs(h) < 1e-6:
            self.r = None
        else:
            self.r = (a * a + h * h) / (2 * abs(h))
            # Centre of the circle: below the arc when it bulges up (y grows down).
            self.ox, self.oy = cx, cy - h + (self.r if h > 0 else -self.r)

    def below(self):
        """The region under the arc (within the arc's width and beyond)."""
        if self.r is None:
            return half_plane(0.0, 1.0, self.cy)
        if self.h > 0:
            return circle(self.ox, self.oy, self.r)
        return lambda x, y: self.r - math.hypot(x - self.ox, y - self.oy)

    def above(self):
        """The region over the arc."""
        if self.r is None:
            return half_plane(0.0, -1.0, -self.cy)
        if self.h < 0:
            return circle(self.ox, self.oy, self.r)
        return lambda x, y: self.r - math.hypot(x - self.ox, y - self.oy)

    def line(self, width):
        """The arc itself as a stroke with round ends."""
        ax, ay, bx, by = self.cx - self.a, self.cy, self.cx + self.a, self.cy
        if self.r is None:
            return segment(ax, ay, bx, by, width)
        ox, oy, r = self.ox, self.oy, self.r
        # The arc spans the directions from the centre towards the two ends.
        mid = math.atan2(self.cy - self.h - oy, 0.0)
        half = abs(math.atan2(ay - oy, ax - ox) - mid)
        half = min(half, 2 * math.pi - half)

        def f(x, y):
            ang = math.atan2(y - oy, x - ox) - mid
            ang = (ang + math.pi) % (2 * math.pi) - math.pi
            if abs(ang) <= half:
                d = abs(math.hypot(x - ox, y - oy) - r)
            else:
                d = min(math.hypot(x - ax, y - ay), math.hypot(x - bx, y - by))
            return d - width / 2

        return f

    def point(self, t):
        """A point on the arc, t from -1 (left end) to 1 (right end)."""
        x = self.cx + t * self.a
        if self.r is None:
            return x, self.cy
        dy = math.sqrt(max(0.0, self.r * self.r - (x - self.ox) ** 2))
        return x, (self.oy - dy) if self.h > 0 else (self.oy + dy)


# ---- canvas ---------------------------------------------------------------------------


class Canvas:
    """Premultiplied RGBA in floats; shapes are filled with supersampled coverage."""

    def __init__(self, width, height, samples=6):
        self.w, self.h, self.n = width, height, samples
        self.px = [0.0] * (width * height * 4)
        step = 1.0 / samples
        self.offsets = [((i + 0.5) * step, (j + 0.5) * step) for j in range(samples) for i in range(samples)]

    def fill(self, shape, paint, opacity=1.0):
        solid = paint if isinstance(paint, tuple) else None
        px, w, offsets, total = self.px, self.w, self.offsets, float(len(self.offsets))
        for y in range(self.h):
            for x in range(w):
                d = shape(x + 0.5, y + 0.5)
                if d >= 0.75:
                    continue
                if d <= -0.75:
                    cover = 1.0
                else:
                    hits = sum(1 for ox, oy in offsets if shape(x + ox, y + oy) < 0)
                    if not hits:
                        continue
                    cover = hits / total
                r, g, b, a = solid or paint(x + 0.5, y + 0.5)
                a *= cover * opacity
                i = (y * w + x) * 4
                keep = 1.0 - a
                px[i] = r * a + px[i] * keep
                px[i + 1] = g * a + px[i + 1] * keep
                px[i + 2] = b * a + px[i + 2] * keep
                px[i + 3] = a + px[i + 3] * keep

    def rgba8(self):
        """Straight (not premultiplied) 8-bit RGBA rows, top row first."""
        out = []
        for y in range(self.h):
            row = bytearray()
            for x in range(self.w):
                i = (y * self.w + x) * 4
                a = self.px[i + 3]
                if a <= 1e-6:
                    row += b"\0\0\0\0"
                    continue
                row += bytes(min(255, int(round(self.px[i + k] / a * 255))) for k in range(3))
                row.append(min(255, int(round(a * 255))))
            out.append(bytes(row))
        return out


def flatten(rows, background):
    """RGBA rows laid over an opaque background colour: RGB rows."""
    br, bg, bb = (int(round(c * 255)) for c in background[:3])
    out = []
    for row in rows:
        line = bytearray()
        for i in range(0, len(row), 4):
            r, g, b, a = row[i:i + 4]
            line += bytes(((r * a + c * (255 - a) + 127) // 255) for r, c in ((r, br), (g, bg), (b, bb)))
        out.append(bytes(line))
    return out


# ---- file formats ---------------------------------------------------------------------


def png_bytes(rows, width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def dib_icon_image(rows, size):
    """A 32-bit icon image: header, bottom-up BGRA, then the 1-bit AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = bytearray()
    mask = bytearray()
    mask_stride = ((size + 31) // 32) * 4
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x in range(size):
            r, g, b, a = row[x * 4:x * 4 + 4]
            colour += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(colour) + bytes(mask)


def ico_bytes(images):
    """images: list of (size, rgba rows); sizes of 256 are stored as PNG."""
    blobs = [png_bytes(rows, size, size) if size >= 256 else dib_icon_image(rows, size) for size, rows in images]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for (size, _), blob in zip(images, blobs):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    return out + b"".join(blobs)


def bmp_bytes(rgb_rows, width, height):
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rgb_rows):
        line = bytearray()
        for x in range(width):
            r, g, b = row[x * 3:x * 3 + 3]
            line += bytes((b, g, r))
        pixels += line + b"\0" * (stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(header) + len(pixels), 0, 0, 14 + len(header)) + header + pixels


# ---- the eye ----------------------------------------------------------------------------


def draw_eye(c, cx, cy, a, b, openness, gaze, line, detail, snap=False):
    """An almond eye centred at (cx, cy), half-width a, half-height b.
    openness 1 is wide open, 0 shut;
    gaze (-1..1, -1..1) moves the iris; line is the outline width. snap puts the
    iris on whole pixels, which keeps the smallest sizes crisp."""
    if openness <= 0.02:
        draw_shut_eye(c, cx, cy, a, b, line, detail)
        return
    lower = Arc(cx, cy, a, -b)
    upper = Arc(cx, cy, a, b * (2 * openness - 1))
    eye = intersect(lower.above(), upper.below())
    c.fill(eye, WHITE)
    ir = b * 0.72
    ix = cx + gaze[0] * (a - ir) * 0.62
    iy = cy + gaze[1] * b * 0.36
    pr = ir * 0.45
    if snap:
        ir, ix, iy, pr = round(ir), round(ix), round(iy), max(1.0, round(pr))
    c.fill(intersect(eye, circle(ix, iy, ir)), radial(ix - ir * 0.3, iy - ir * 0.3, ir * 1.3, IRIS_IN, IRIS_OUT))
    c.fill(intersect(eye, circle(ix, iy, pr)), PUPIL)
    if detail:
        c.fill(intersect(eye, circle(ix - ir * 0.32, iy - ir * 0.34, ir * 0.22)), rgb("#FFFFFF", 0.92))
    # The upper lid casts a soft shadow on the eye when it droops.
    if openness < 0.99:
        over = upper.above()
        c.fill(intersect(eye, lambda x, y: over(x, y) - line * 1.2), INK, 0.18)
    c.fill(lower.line(line), INK)
    c.fill(upper.line(line * (1.0 if openness > 0.99 else 1.25)), INK)


def draw_shut_eye(c, cx, cy, a, b, line, detail):
    """A relaxed shut eye: one gentle lid curve with lashes hanging from it."""
    lid = Arc(cx, cy + b * 0.1, a * 0.95, -b * 0.5)
    c.fill(lid.line(line * 1.25), INK)
    length = b * (0.5 if detail else 0.55)
    for t, dx in ((-0.55, -0.3), (0.0, 0.0), (0.55, 0.3)):
        x, y = lid.point(t)
        c.fill(segment(x, y, x + dx * length, y + length, line * (0.8 if detail else 0.9)), INK)


def badge(size, margin, radius):
    return round_box(margin, margin, size - margin, size - margin, radius)


def draw_badge(c, size, margin, radius):
    """The rounded square behind the eye: sky blue above, leaf green below."""
    c.fill(badge(size, margin, radius), linear(0, margin, SKY, 0, size - margin, LEAF))


def draw_badge_edge(c, size, margin, radius, border):
    """A darker rim, so the badge stands out on a light taskbar too."""
    inset = margin + border / 2
    c.fill(stroke(badge(size, inset, radius - border / 2), border), EDGE, 0.85)


def draw_tray_frame(size, openness, gaze):
    c = Canvas(size, size, 8)
    s = size / 16.0
    draw_badge(c, size, 0.0, 3.5 * s)
    draw_badge_edge(c, size, 0.0, 3.5 * s, 1.0 * s)
    # Lid lines centred on pixel rows at 16 and 32 pixels; the iris on whole pixels.
    draw_eye(c, size / 2, size / 2, 6.7 * s, 4.5 * s, openness, gaze, 1.0 * s, size >= 32, size <= 32)
    return c


def draw_paused_frame(size):
    """The first tray frame with a pause sign in its lower right corner: the icon
    stands still while the breaks are paused, and the sign says why."""
    c = draw_tray_frame(size, 1.0, (0.0, 0.0))
    s = size / 16.0
    # A plate behind the bars keeps them readable over the eye at 16 pixels.
    plate = intersect(round_box(7.0 * s, 7.0 * s, 16.0 * s, 16.0 * s, 2.0 * s), badge(size, 0.0, 3.5 * s))
    c.fill(plate, INK, 0.92)
    # Bars on whole pixels so they stay sharp at the sizes drawn.
    for x0 in (9.0, 12.0):
        c.fill(round_box(x0 * s, 9.0 * s, (x0 + 2.0) * s, 14.0 * s, 0.4 * s), WHITE)
    return c


def draw_program_icon(size):
    if size <= 32:
        return draw_tray_frame(size, 1.0, (0.0, 0.0))  # the small sizes match the tray
    c = Canvas(size, size, 6 if size > 64 else 8)
    s = size / 256.0
    margin, radius = 10 * s, 52 * s
    draw_badge(c, size, margin, radius)
    box = badge(size, margin, radius)
    # Distant hills and a low sun: looking far away is what rests the eyes.
    c.fill(intersect(box, circle(70 * s, 300 * s, 110 * s)), HILL_BACK, 0.9)
    c.fill(intersect(box, circle(200 * s, 320 * s, 120 * s)), HILL_FRONT, 0.9)
    c.fill(intersect(box, circle(178 * s, 62 * s, 18 * s)), rgb("#FFF6C8", 0.85))
    draw_badge_edge(c, size, margin, radius, max(1.0, 5 * s))
    draw_eye(c, size / 2, 124 * s, 98 * s, 60 * s, 1.0, (0.0, 0.0), max(1.5, 10 * s), True)
    return c


def draw_logo():
    return draw_program_icon(128)


# ---- the contact picture ------------------------------------------------------------------

# A small proportional pixel font, just the letters the picture needs: 7 rows from
# the cap line, '#' is ink. Lower-case letters use rows 2..6.
FONT = {
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "a": ["....", "....", ".###", "...#", ".###", "#..#", ".###"],
    "c": ["....", "....", ".###", "#...", "#...", "#...", ".###"],
    "e": ["....", "....", ".##.", "#..#", "####", "#...", ".###"],
    "m": [".....", ".....", "####.", "#.#.#", "#.#.#", "#.#.#", "#.#.#"],
    "n": ["....", "....", "###.", "#..#", "#..#", "#..#", "#..#"],
    "o": ["....", "....", ".##.", "#..#", "#..#", "#..#", ".##."],
    "t": [".#..", ".#..", "###.", ".#..", ".#..", ".#..", "..##"],
    " ": ["..", "..", "..", "..", "..", "..", ".."],
}


def text_shape(text, x0, y0, cell, weight):
    """The text as one shape: each ink cell a rounded dot, neighbours joined, so the
    pixel font reads as smooth strokes at any cell size."""
    parts = []
    x = x0
    for ch in text:
        glyph = FONT[ch]
        width = len(glyph[0])
        on = {(i, j) for j, row in enumerate(glyph) for i, v in enumerate(row) if v == "#"}
        for i, j in on:
            px, py = x + (i + 0.5) * cell, y0 + (j + 0.5) * cell
            parts.append(circle(px, py, weight / 2))
            for di, dj in ((1, 0), (0, 1), (1, 1), (-1, 1)):
                if (i + di, j + dj) not in on:
                    continue
                if di and dj and ((i + di, j) in on or (i, j + dj) in on):
                    continue  # a corner is already joined through its neighbours
                parts.append(segment(px, py, px + di * cell, py + dj * cell, weight))
        x += (width + 1) * cell
    return union(*parts)


def text_width(text, cell):
    return sum((len(FONT[ch][0]) + 1) * cell for ch in text) - cell


def draw_contact(text="Contact me"):
    w, h = 150, 30
    c = Canvas(w, h, 6)
    c.fill(lambda x, y: -1.0, BUTTON_FACE)  # the dialog's colour, for a clean colour key
    # Envelope: a soft white card with a teal outline and its flap.
    ex0, ey0, ex1, ey1 = 5.5, 5.5, 39.5, 25.5
    body = round_box(ex0, ey0, ex1, ey1, 2.5)
    c.fill(body, linear(0, ey0, rgb("#FFFFFF"), 0, ey1, rgb("#E4F3F0")))
    c.fill(intersect(body, segment(ex0 + 1, ey1 - 1, (ex0 + ex1) / 2, 16.5, 1.3)), EDGE, 0.55)
    c.fill(intersect(body, segment(ex1 - 1, ey1 - 1, (ex0 + ex1) / 2, 16.5, 1.3)), EDGE, 0.55)
    flap = union(segment(ex0 + 1.5, ey0 + 1.0, (ex0 + ex1) / 2, 17.0, 1.6),
                 segment(ex1 - 1.5, ey0 + 1.0, (ex0 + ex1) / 2, 17.0, 1.6))
    c.fill(intersect(body, flap), EDGE)
    c.fill(stroke(body, 1.5), EDGE)
    cell = 2.0
    tw = text_width(text, cell)
    tx = 46 + (w - 46 - 4 - tw) / 2
    c.fill(text_shape(text, tx, (h - 7 * cell) / 2, cell, 2.3), INK)
    return c


# ---- output ---------------------------------------------------------------------------------

TRAY_FRAMES = [
    (1.0, (0.0, 0.0)),    # looking ahead
    (1.0, (-1.0, 0.0)),   # the eye exercise: left,
    (1.0, (0.0, -1.0)),   # up,
    (1.0, (1.0, 0.0)),    # right,
    (1.0, (0.0, 1.0)),    # down,
    (0.45, (0.0, 0.3)),   # then a slow blink
    (0.0, (0.0, 0.0)),
    (1.0, (0.0, 0.0)),    # the first picture shown
]


# The sizes every tray picture is drawn at; Windows scales them for 20 and 24 pixels.
TRAY_SIZES = (16, 32)


def render_all():
    pictures = {}
    pictures["Tarvel.ico"] = [(s, draw_program_icon(s)) for s in (16, 32, 48, 256)]
    for n, (openness, gaze) in enumerate(TRAY_FRAMES):
        pictures["tray/frame%d.ico" % n] = [(s, draw_tray_frame(s, openness, gaze)) for s in TRAY_SIZES]
    pictures["tray/paused.ico"] = [(s, draw_paused_frame(s)) for s in TRAY_SIZES]
    pictures["logo.bmp"] = draw_logo()
    pictures["contact.bmp"] = draw_contact()
    return pictures


def write_outputs(pictures, folder):
    for name, value in pictures.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if name.endswith(".ico"):
            data = ico_bytes([(s, c.rgba8()) for s, c in value])
        else:
            data = bmp_bytes(flatten(value.rgba8(), BUTTON_FACE), value.w, value.h)
        with open(path, "wb") as f:
            f.write(data)


def write_sheet(pictures, path, zoom=1):
    """Every picture enlarged (nearest neighbour) on a dark and on a light taskbar."""
    tiles = []
    for name, value in pictures.items():
        for s, c in (value if isinstance(value, list) else [(None, value)]):
            scale = zoom * (8 if c.w <= 16 else 4 if c.w <= 48 else 2 if c.w <= 150 else 1)
            tiles.append((c, scale))
    pad = 8
    backgrounds = [rgb("#1F1F1F"), rgb("#F3F3F3")]
    # Lay the tiles out in rows no wider than the limit.
    limit = max(1400, max(2 * c.w * k + 6 * pad for c, k in tiles))
    layout, x, y, row_h = [], pad, pad, 0
    for c, scale in tiles:
        tw, th = c.w * scale, c.h * scale
        if x > pad and x + 2 * tw + 5 * pad > limit:
            x, y, row_h = pad, y + row_h + pad, 0
        layout.append((c, scale, x, y))
        x += 2 * tw + 5 * pad
        row_h = max(row_h, th + 2 * pad)
    width, height = limit, y + row_h + pad
    sheet = [bytearray(b"\x80\x80\x80\xff" * width) for _ in range(height)]
    for c, scale, x0, y0 in layout:
        rows = c.rgba8()
        for k, bgc in enumerate(backgrounds):
            flat = flatten(rows, bgc)
            bx = x0 + k * (c.w * scale + 2 * pad)
            br, bgg, bb = (int(round(v * 255)) for v in bgc[:3])
            for yy in range(c.h * scale + 2 * pad):
                line = sheet[y0 + yy]
                for xx in range(c.w * scale + 2 * pad):
                    line[(bx + xx) * 4:(bx + xx) * 4 + 4] = bytes((br, bgg, bb, 255))
            for yy in range(c.h * scale):
                src = flat[yy // scale]
                line = sheet[y0 + pad + yy]
                for xx in range(c.w * scale):
                    sx = (xx // scale) * 3
                    o = (bx + pad + xx) * 4
                    line[o:o + 4] = src[sx:sx + 3] + b"\xff"
    with open(path, "wb") as f:
        f.write(png_bytes([bytes(r) for r in sheet], width, height))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources"))
    parser.add_argument("--sheet", help="also write an enlarged contact sheet PNG here")
    args = parser.parse_args()
    pictures = render_all()
    write_outputs(pictures, args.out)
    if args.sheet:
        write_sheet(pictures, args.sheet)


if __name__ == "__main__":
    main()
