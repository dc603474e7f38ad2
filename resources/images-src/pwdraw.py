"""Drawing helpers shared by the image generator: palette, canvases in points
rendered at 2x, rounded shapes, text and PNG output."""

import io
import math

import cairo
from PIL import Image

SCALE = 2  # pixels per point

FONT = "DejaVu Sans"


def rgb(hexstr, alpha=1.0):
    h = hexstr.lstrip("#")
    return (int(h[0:2], 16) / 255.0, int(h[2:4], 16) / 255.0, int(h[4:6], 16) / 255.0, alpha)


def mix(a, b, t):
    """Blend two "#rrggbb" colours; t=0 gives a, t=1 gives b."""
    ca, cb = rgb(a), rgb(b)
    return "#%02x%02x%02x" % tuple(round((ca[i] * (1 - t) + cb[i] * t) * 255) for i in range(3))


# Theme colours of the app and the family built around them.
TINT = "#5193ce"
TINT_DARK = "#3d7bb6"
TINT_DEEP = "#2f6398"
TINT_LIGHT = "#a8cbeb"
TINT_PALE = "#e9f2fb"
INK = "#3f444b"
INK_SOFT = "#7a828c"
HEADER = "#3c619c"
PASSWORD = "#62abe1"
WHITE = "#ffffff"
RED = "#e0534a"
HAIRLINE = "#dde4ec"

# File families: one colour each, so a glance tells the kind of document.
FAMILY = {
    "pdf": "#e0534a",
    "word": "#2f6fbf",
    "sheet": "#2e9a5e",
    "slides": "#e57a35",
    "text": "#7d8b99",
    "code": "#5a67c4",
    "archive": "#c99526",
    "image": "#1f9f96",
    "audio": "#8c5bc4",
    "video": "#d6466f",
    "book": "#a8643a",
    "other": "#95a1ad",
}


class Canvas:
    """A transparent (or filled) surface sized in points, drawn in points."""

    def __init__(self, w, h, fill=None):
        self.w, self.h = w, h
        self.surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, int(round(w * SCALE)), int(round(h * SCALE)))
        self.ctx = cairo.Context(self.surface)
        self.ctx.scale(SCALE, SCALE)
        self.ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        self.ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        if fill:
            self.ctx.set_source_rgba(*rgb(fill))
            self.ctx.paint()

    def png_bytes(self, palette=False):
        raw = io.BytesIO()
        self.surface.write_to_png(raw)
        img = Image.open(io.BytesIO(raw.getvalue()))
        img.load()
        out = io.BytesIO()
        if palette and img.mode == "RGBA" and img.getextrema()[3][0] == 255:
            img = img.convert("RGB").quantize(colors=256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
        img.save(out, format="PNG", optimize=True)
        return out.getvalue()

    def save(self, path, palette=False):
        with open(path, "wb") as f:
            f.write(self.png_bytes(palette))


# ---- paths -------------------------------------------------------------

def rrect(ctx, x, y, w, h, r):
    r = max(0.0, min(r, w / 2.0, h / 2.0))
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def rpoly(ctx, pts, r, closed=True):
    """Polygon (or polyline) whose corners are rounded with radius r."""
    n = len(pts)
    if n < 2:
        return
    if not closed:
        ctx.move_to(*pts[0])
    idx = range(n) if closed else range(1, n - 1)
    first = True
    for i in idx:
        p0, v, p1 = pts[i - 1], pts[i], pts[(i + 1) % n]
        d0 = math.hypot(p0[0] - v[0], p0[1] - v[1])
        d1 = math.hypot(p1[0] - v[0], p1[1] - v[1])
        rr = min(r, d0 / 2.0, d1 / 2.0)
        a = (v[0] + (p0[0] - v[0]) * rr / d0, v[1] + (p0[1] - v[1]) * rr / d0) if d0 else v
        b = (v[0] + (p1[0] - v[0]) * rr / d1, v[1] + (p1[1] - v[1]) * rr / d1) if d1 else v
        if closed and first:
            ctx.move_to(*a)
            first = False
        else:
            ctx.line_to(*a)
        c1 = (a[0] + 2.0 / 3.0 * (v[0] - a[0]), a[1] + 2.0 / 3.0 * (v[1] - a[1]))
        c2 = (b[0] + 2.0 / 3.0 * (v[0] - b[0]), b[1] + 2.0 / 3.0 * (v[1] - b[1]))
        ctx.curve_to(c1[0], c1[1], c2[0], c2[1], b[0], b[1])
    if closed:
        ctx.close_path()
    else:
        ctx.line_to(*pts[-1])


def circle(ctx, cx, cy, r):
    ctx.new_sub_path()
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.close_path()


def set_color(ctx, colour, alpha=1.0):
    c = rgb(colour)
    ctx.set_source_rgba(c[0], c[1], c[2], alpha)


def vgradient(ctx, y0, y1, stops):
    g = cairo.LinearGradient(0, y0, 0, y1)
    for off, colour in stops:
        if isinstance(colour, tuple):
            g.add_color_stop_rgba(off, *rgb(colour[0], colour[1]))
        else:
            g.add_color_stop_rgba(off, *rgb(colour))
    ctx.set_source(g)


def cloud_path(ctx, x, y, w, h):
    """A cloud filling the box (x, y, w, h): flat base, three bumps on top."""
    s = min(w / 24.0, h / 16.0)
    ox = x + (w - 24 * s) / 2.0
    oy = y + (h - 16 * s) / 2.0

    def P(px, py):
        return ox + px * s, oy + py * s

    ctx.new_sub_path()
    ctx.move_to(*P(6, 16))
    ctx.arc(*P(6, 11), 5 * s, math.pi / 2, 3 * math.pi / 2)
    ctx.arc(*P(10.5, 6.5), 4.2 * s, math.radians(200), math.radians(300))
    ctx.arc(*P(15, 7), 6 * s, math.radians(228), math.radians(345))
    ctx.arc(*P(19.5, 11.5), 4.5 * s, math.radians(-75), math.pi / 2)
    ctx.close_path()


# ---- text --------------------------------------------------------------

def font(ctx, size, bold=False):
    ctx.select_font_face(FONT, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)


def text_width(ctx, s, spacing=0.0):
    if not s:
        return 0.0
    return ctx.text_extents(s).x_advance + spacing * (len(s) - 1)


def draw_text(ctx, s, x, y, spacing=0.0):
    """Text with its baseline at y, starting at x; optional extra letter spacing."""
    if spacing == 0.0:
        ctx.move_to(x, y)
        ctx.show_text(s)
        return
    for ch in s:
        ctx.move_to(x, y)
        ctx.show_text(ch)
        x += ctx.text_extents(ch).x_advance + spacing


def centred_text(ctx, s, cx, cy, spacing=0.0):
    """Text centred on (cx, cy): by its capital height vertically, by its advance horizontally."""
    cap = ctx.text_extents("H")
    w = text_width(ctx, s, spacing)
    y = cy - (cap.y_bearing + cap.height / 2.0)
    draw_text(ctx, s, cx - w / 2.0, y, spacing)


def fit_font(ctx, s, max_w, size, min_size, bold=True, spacing=0.0):
    while size > min_size:
        font(ctx, size, bold)
        if text_width(ctx, s, spacing) <= max_w:
            return size
        size -= 0.25
    font(ctx, min_size, bold)
    return min_size


def wrap_lines(ctx, s, max_w):
    words, lines, cur = s.split(), [], ""
    for w in words:
        t = (cur + " " + w).strip()
        if text_width(ctx, t) <= max_w or not cur:
            cur = t
        else:
            lines.append(cur)
            cur = w
    if cur:
        lines.append(cur)
    return lines
