#!/usr/bin/python3
"""Draws every image of Pagewick into resources/images.

Usage: make_images.py OUTDIR [--sheet SHEET.png]
All images are drawn at twice their size in points; screens scale them back."""

import math
import os
import sys

import art
from glyphs import draw_glyph
from pwdraw import FAMILY, TINT, TINT_DARK, WHITE, Canvas, circle, cloud_path, rrect, set_color
from shapes import draw_file_icon, draw_zip_icon, folder_shape, small_lock

IMAGES = []  # (file name, group, draw function, keep as palette)


def image(name, group, palette=False):
    def register(fn):
        IMAGES.append((name, group, fn, palette))
        return fn
    return register


# ---- file icons (40 x 40) ---------------------------------------------

def file_icon(label, colour, glyph):
    c = Canvas(40, 40)
    draw_file_icon(c.ctx, 0, 0, 1.0, label, colour, glyph)
    return c


FILE_TYPES = [
    # name, label, family, glyph
    ("pdf.png", "PDF", "pdf", "layout"),
    ("docx.png", "DOC", "word", "lines"),
    ("xls.png", "XLS", "sheet", "table"),
    ("ppt.png", "PPT", "slides", "screen_chart"),
    ("txt.png", "TXT", "text", "lines"),
    ("zip.png", "ZIP", "archive", None),
    ("png.png", "IMAGE", "image", "picture"),
    ("jpg.png", "JPG", "image", "picture"),
    ("gif.png", "GIF", "image", "picture"),
    ("tiff.png", "TIFF", "image", "picture"),
    ("bmp.png", "BMP", "image", "picture"),
    ("icn-audio.png", "AUDIO", "audio", "note"),
    ("icn-video.png", "VIDEO", "video", "play"),
    ("html.png", "HTML", "code", "code"),
    ("htm.png", "HTM", "code", "code"),
    ("xml.png", "XML", "code", "code"),
    ("json.png", "JSON", "code", "braces"),
    ("csv.png", "CSV", "sheet", "table"),
    ("md.png", "MD", "text", "hash"),
    ("key.png", "KEY", "slides", "easel"),
    ("pages.png", "PAGES", "word", "pen_lines"),
    ("numbers.png", "NUM", "sheet", "chart"),
    ("epub.png", "EPUB", "book", "book"),
    ("svg.png", "SVG", "image", "picture"),
    ("webp.png", "WEBP", "image", "picture"),
    ("heic.png", "HEIC", "image", "picture"),
    ("7z.png", "7Z", "archive", "box"),
    ("tar.png", "TAR", "archive", "box"),
    ("gz.png", "GZ", "archive", "box"),
    ("log.png", "LOG", "text", "lines"),
    ("odt.png", "ODT", "word", "lines"),
    ("ods.png", "ODS", "sheet", "table"),
    ("odp.png", "ODP", "slides", "screen_chart"),
    ("btnotherfile-ipad.png", "FILE", "other", "dots"),
]


def zip_icon():
    c = Canvas(40, 40)
    draw_zip_icon(c.ctx, 0, 0, 1.0)
    return c


for _name, _label, _family, _glyph in FILE_TYPES:
    if _name == "zip.png":
        image(_name, "file types")(zip_icon)
    else:
        image(_name, "file types")(lambda l=_label, f=_family, g=_glyph: file_icon(l, FAMILY[f], g))


# ---- folder icons (32 x 25) -------------------------------------------

@image("iconfolder-iphone.png", "folders")
def folder_icon():
    c = Canvas(32, 25)
    folder_shape(c.ctx)
    return c


@image("folderlocked.png", "folders")
def folder_locked():
    c = Canvas(32, 25)
    folder_shape(c.ctx)
    small_lock(c.ctx, 16, 15.2, 1.0, WHITE, TINT)
    return c


@image("iconicloud-iphone.png", "folders")
def folder_cloud():
    c = Canvas(32, 25)
    ctx = c.ctx
    cloud_path(ctx, 0.5, 0.5, 31, 24)
    set_color(ctx, TINT)
    ctx.fill()
    k, ox, oy = 0.46, 16 - 0.46 * 16, 14.6 - 0.46 * 12.5
    folder_shape(ctx, ox, oy, k, back=WHITE, front=WHITE, paper=False)
    ctx.rectangle(ox + 1 * k, oy + 8.8 * k - 0.7, 30 * k, 0.7)
    set_color(ctx, TINT)
    ctx.fill()
    return c


@image("recentlyviewed.png", "folders")
def folder_recent():
    c = Canvas(32, 25)
    ctx = c.ctx
    cx, cy, r = 16, 12.5, 11.8
    circle(ctx, cx, cy, r)
    set_color(ctx, TINT)
    ctx.fill()
    set_color(ctx, WHITE, 0.75)
    ctx.set_line_width(1.3)
    for i in range(12):
        a = 2 * math.pi * i / 12
        r0 = 8.0 if i % 3 == 0 else 8.9
        ctx.move_to(cx + r0 * math.cos(a), cy + r0 * math.sin(a))
        ctx.line_to(cx + 9.8 * math.cos(a), cy + 9.8 * math.sin(a))
        ctx.stroke()
    set_color(ctx, WHITE)
    ctx.set_line_width(2.0)
    ctx.move_to(cx, cy - 6.8)
    ctx.line_to(cx, cy)
    ctx.line_to(cx + 4.6, cy + 2.7)
    ctx.stroke()
    circle(ctx, cx, cy, 1.6)
    ctx.fill()
    return c


# ---- padlock buttons ----------------------------------------------------

def padlock(w, h):
    c = Canvas(w, h)
    ctx = c.ctx
    bw = min(w * 0.78, h * 0.62)
    bh = bw * 0.82
    bx, by = (w - bw) / 2, h - bh - h * 0.06
    sr = bw * 0.30
    ctx.set_line_width(bw * 0.14)
    set_color(ctx, TINT_DARK)
    ctx.new_sub_path()
    ctx.arc(w / 2, by - sr * 0.15, sr, math.pi, 0)
    ctx.line_to(w / 2 + sr, by + 1)
    ctx.move_to(w / 2 - sr, by + 1)
    ctx.line_to(w / 2 - sr, by - sr * 0.15)
    ctx.stroke()
    rrect(ctx, bx, by, bw, bh, bw * 0.16)
    set_color(ctx, TINT)
    ctx.fill()
    circle(ctx, w / 2, by + bh * 0.42, bw * 0.11)
    set_color(ctx, WHITE)
    ctx.fill()
    rrect(ctx, w / 2 - bw * 0.045, by + bh * 0.42, bw * 0.09, bh * 0.3, bw * 0.04)
    ctx.fill()
    return c


image("lock-ipad.png", "buttons")(lambda: padlock(28, 28))
image("lock-iphone.png", "buttons")(lambda: padlock(19, 25))


# ---- bar icons ------------------------------------------------------------

def bar_icon(glyph, size=28, colour=WHITE, pad=2.0, width=2.0):
    c = Canvas(size, size)
    draw_glyph(c.ctx, glyph, pad, pad, size - 2 * pad, colour, width)
    return c


image("btnsettings-ipad.png", "navigation bar (white, on the tinted bar)")(lambda: bar_icon("gear", 26, pad=1.5, width=1.9))
image("searchbutton.png", "navigation bar (white, on the tinted bar)")(lambda: bar_icon("search", 22, pad=1.0, width=2.2))

TOOLBAR = [
    ("toolbar-newfolder.png", "folder_plus"),
    ("toolbar-pdf.png", "page_photo"),
    ("toolbar-notes.png", "notes"),
    ("toolbar-recorder.png", "mic"),
    ("toolbar-download.png", "download"),
    ("toolbar-sort.png", "sort"),
]
EDITBAR = [
    ("editbar-copy.png", "copy"),
    ("editbar-move.png", "folder_move"),
    ("editbar-paste.png", "paste"),
    ("editbar-delete.png", "trash"),
    ("editbar-rename.png", "rename"),
    ("editbar-zip.png", "box"),
    ("editbar-mail.png", "mail"),
    ("editbar-openin.png", "openin"),
    ("editbar-upload.png", "cloud_up"),
    ("editbar-selectall.png", "select_all"),
    ("editbar-cancel.png", "cancel"),
]
VIEWER = [
    ("viewer-back.png", "arrow_back"),
    ("viewer-previous.png", "chevron_left"),
    ("viewer-next.png", "chevron_right"),
    ("viewer-action.png", "share"),
    ("viewer-delete.png", "trash"),
    ("viewer-slideshow.png", "slideshow"),
    ("viewer-slidesettings.png", "sliders"),
]
PANEL = [
    ("panel-wifi.png", "wifi"),
    ("panel-ftp.png", "server"),
    ("panel-queue.png", "queue"),
    ("panel-cloud.png", "cloud_down"),
    ("panel-box.png", "box"),
    ("panel-photos.png", "photos"),
    ("panel-camera.png", "camera"),
]
SORT = [
    ("sort-name.png", "sort_name"),
    ("sort-date.png", "calendar"),
    ("sort-size.png", "bars"),
    ("sort-type.png", "shapes"),
]

for _n, _g in TOOLBAR:
    image(_n, "toolbar (white, on the tinted bar)")(lambda g=_g: bar_icon(g))
for _n, _g in EDITBAR:
    image(_n, "edit bar (white, on the tinted bar)")(lambda g=_g: bar_icon(g))
for _n, _g in VIEWER:
    image(_n, "image viewer (white, on dark bars)")(lambda g=_g: bar_icon(g))
for _n, _g in PANEL:
    image(_n, "download panel (tint, on white)")(lambda g=_g: bar_icon(g, 32, TINT, 3.0, 1.9))
for _n, _g in SORT:
    image(_n, "sort panel (tint, on white)")(lambda g=_g: bar_icon(g, 24, TINT, 1.5, 2.0))


art.register(image)


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    total = 0
    for name, _group, fn, palette in IMAGES:
        canvas = fn()
        data = canvas.png_bytes(palette)
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        total += len(data)
    print("%d images, %d bytes" % (len(IMAGES), total))
    if len(argv) >= 4 and argv[2] == "--sheet":
        import sheet
        sheet.make(out, IMAGES, argv[3])
        print("sheet:", argv[3])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
