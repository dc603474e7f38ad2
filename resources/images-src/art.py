"""Larger pictures: bars, separators, backgrounds, panels and full screens."""

import math

from glyphs import draw_glyph
from pwdraw import (FAMILY, HEADER, INK, INK_SOFT, PASSWORD, RED, TINT, TINT_DARK, TINT_DEEP, TINT_PALE, WHITE,
                    Canvas, centred_text, circle, draw_text, font, mix, rpoly, rrect, set_color, vgradient,
                    wrap_lines)
from shapes import draw_file_icon, folder_shape, small_lock

GREEN = "#34c26b"


# ---- section headers and row separators ----------------------------------

def section_header(width, folders):
    """The 23-point band above a section; the screen draws the "[n]" count at its right end."""
    c = Canvas(width, 23)
    ctx = c.ctx
    vgradient(ctx, 0, 23, [(0, "#f3f7fb"), (1, "#e8eff7")])
    ctx.rectangle(0, 0, width, 23)
    ctx.fill()
    set_color(ctx, "#d3deea")
    ctx.rectangle(0, 0, width, 0.5)
    ctx.fill()
    ctx.rectangle(0, 22.5, width, 0.5)
    ctx.fill()
    # a short accent at the left edge ties the band to the tint
    set_color(ctx, TINT)
    ctx.rectangle(0, 0.5, 3, 22)
    ctx.fill()
    draw_glyph(ctx, "folder" if folders else "page", 11, 3.5, 15, HEADER, 2.2)
    font(ctx, 11, True)
    set_color(ctx, HEADER)
    label = "FOLDERS" if folders else "FILES"
    ext = ctx.text_extents(label)
    draw_text(ctx, label, 31, 10 - (ext.y_bearing + ext.height / 2), spacing=1.1)
    return c


def row_separator(width):
    """A hairline: the upper point is the line, the lower one stays clear, so a
    one-point frame shows a half-point line and a two-point frame a one-point line."""
    c = Canvas(width, 2)
    set_color(c.ctx, "#dce3eb")
    c.ctx.rectangle(0, 0, width, 1)
    c.ctx.fill()
    return c


# ---- bars and patterns ----------------------------------------------------

def nav_bar():
    c = Canvas(1024, 44)
    ctx = c.ctx
    vgradient(ctx, 0, 44, [(0, mix(TINT, WHITE, 0.08)), (1, mix(TINT, "#000000", 0.06))])
    ctx.paint()
    set_color(ctx, WHITE, 0.22)
    ctx.rectangle(0, 0, 1024, 0.5)
    ctx.fill()
    set_color(ctx, mix(TINT, "#000000", 0.28))
    ctx.rectangle(0, 43.5, 1024, 0.5)
    ctx.fill()
    return c


def nav_pattern():
    c = Canvas(1024, 44)
    ctx = c.ctx
    vgradient(ctx, 0, 44, [(0, TINT_DARK), (1, TINT_DEEP)])
    ctx.paint()
    set_color(ctx, WHITE, 0.06)
    ctx.set_line_width(2)
    for x in range(-48, 1024 + 48, 8):
        ctx.move_to(x, 44)
        ctx.line_to(x + 44, 0)
        ctx.stroke()
    set_color(ctx, WHITE, 0.18)
    ctx.rectangle(0, 0, 1024, 0.5)
    ctx.fill()
    set_color(ctx, mix(TINT_DEEP, "#000000", 0.25))
    ctx.rectangle(0, 43.5, 1024, 0.5)
    ctx.fill()
    return c


def grid_tile(size):
    """Graph paper, very faint: a major line on the tile edge, minor lines between."""
    c = Canvas(size, size, fill="#f4f7fa")
    ctx = c.ctx
    step = size / 4.0
    for i in range(1, 4):
        set_color(ctx, "#e9eef4")
        ctx.rectangle(i * step, 0, 0.5, size)
        ctx.rectangle(0, i * step, size, 0.5)
        ctx.fill()
    set_color(ctx, "#dfe6ee")
    ctx.rectangle(0, 0, 0.5, size)
    ctx.rectangle(0, 0, size, 0.5)
    ctx.fill()
    return c


# ---- the side-swipe panel -------------------------------------------------

def swipe_panel():
    c = Canvas(240, 51)
    ctx = c.ctx
    vgradient(ctx, 0, 51, [(0, mix(TINT, WHITE, 0.05)), (1, mix(TINT, "#000000", 0.08))])
    ctx.rectangle(0, 0, 187.5, 51)
    ctx.fill()
    vgradient(ctx, 0, 51, [(0, mix(RED, WHITE, 0.05)), (1, mix(RED, "#000000", 0.08))])
    ctx.rectangle(187.5, 0, 52.5, 51)
    ctx.fill()
    set_color(ctx, WHITE, 0.22)
    for x in (50, 97.5, 142.5):
        ctx.rectangle(x - 0.25, 8, 0.5, 35)
        ctx.fill()
    items = [(25, "rename", "Rename"), (75, "copy", "Copy"), (120, "mail", "Mail"), (165, "box", "Zip"),
             (212, "trash", "Delete")]
    for cx, glyph, label in items:
        draw_glyph(ctx, glyph, cx - 11, 7, 22, WHITE, 2.1)
        font(ctx, 9, True)
        set_color(ctx, WHITE)
        centred_text(ctx, label, cx, 40.5)
    return c


# ---- the password box -------------------------------------------------------

def password_box():
    W, H = 285, 220
    c = Canvas(W, H)
    ctx = c.ctx
    rrect(ctx, 0.5, 0.5, W - 1, H - 1, 12)
    set_color(ctx, WHITE)
    ctx.fill_preserve()
    set_color(ctx, "#c6d3e0")
    ctx.set_line_width(1)
    ctx.stroke()
    # header band
    ctx.save()
    rrect(ctx, 0.5, 0.5, W - 1, H - 1, 12)
    ctx.clip()
    vgradient(ctx, 0, 58, [(0, mix(PASSWORD, WHITE, 0.06)), (1, mix(PASSWORD, "#000000", 0.05))])
    ctx.rectangle(0, 0, W, 58)
    ctx.fill()
    ctx.restore()
    circle(ctx, 33, 29, 16)
    set_color(ctx, WHITE, 0.22)
    ctx.fill()
    small_lock(ctx, 33, 28.5, 1.45, WHITE, PASSWORD)
    font(ctx, 17, True)
    set_color(ctx, WHITE)
    draw_text(ctx, "Password Required", 58, 35)
    font(ctx, 12.5, False)
    set_color(ctx, INK_SOFT)
    t = "Enter the password to open it."
    draw_text(ctx, t, 42, 80)
    # where the text field sits
    rrect(ctx, 40.5, 88.5, 204, 34, 7)
    set_color(ctx, "#f1f5f9")
    ctx.fill_preserve()
    set_color(ctx, "#c6d3e0")
    ctx.stroke()
    # buttons (the screen places invisible buttons on them)
    rrect(ctx, 42.5, 162.5, 85, 27, 7)
    set_color(ctx, "#eef2f6")
    ctx.fill_preserve()
    set_color(ctx, "#c6d3e0")
    ctx.stroke()
    font(ctx, 14, True)
    set_color(ctx, INK)
    centred_text(ctx, "Cancel", 85, 176)
    rrect(ctx, 160, 162, 86, 28, 7)
    vgradient(ctx, 162, 190, [(0, mix(PASSWORD, WHITE, 0.05)), (1, mix(PASSWORD, "#000000", 0.08))])
    ctx.fill()
    set_color(ctx, WHITE)
    centred_text(ctx, "OK", 203, 176)
    return c


# ---- security settings background ---------------------------------------------

def info_background():
    W, H = 300, 460
    c = Canvas(W, H)
    ctx = c.ctx
    vgradient(ctx, 0, H, [(0, "#f5f8fb"), (1, "#e5ecf4")])
    ctx.paint()
    # a faint shield in the lower right corner
    ctx.save()
    ctx.translate(176, 318)
    ctx.scale(5.2, 5.2)
    rpoly(ctx, [(12, 2), (21, 5.5), (21, 11), (12, 22), (3, 11), (3, 5.5)], 3.5)
    ctx.restore()
    set_color(ctx, TINT, 0.07)
    ctx.fill()
    return c


# ---- recorder -------------------------------------------------------------------

def recorder_background(W, H, mic_y, r, band):
    c = Canvas(W, H)
    ctx = c.ctx
    vgradient(ctx, 0, H, [(0, "#f7fafd"), (1, "#e7eef6")])
    ctx.paint()
    for k, a in ((1.75, 0.05), (1.42, 0.08), (1.18, 0.12)):
        circle(ctx, W / 2, mic_y, r * k)
        set_color(ctx, TINT, a)
        ctx.fill()
    circle(ctx, W / 2, mic_y, r)
    vgradient(ctx, mic_y - r, mic_y + r, [(0, mix(TINT, WHITE, 0.1)), (1, TINT_DARK)])
    ctx.fill()
    draw_glyph(ctx, "mic", W / 2 - r * 0.62, mic_y - r * 0.62, r * 1.24, WHITE, 1.6)
    # the lower band where the clock and the buttons sit
    vgradient(ctx, H - band, H, [(0, "#ffffff"), (1, "#f1f5f9")])
    ctx.rectangle(0, H - band, W, band)
    ctx.fill()
    set_color(ctx, "#d6e0ea")
    ctx.rectangle(0, H - band, W, 0.5)
    ctx.fill()
    return c


def round_button(kind):
    c = Canvas(64, 64)
    ctx = c.ctx
    circle(ctx, 32, 32, 30.5)
    set_color(ctx, WHITE)
    ctx.fill_preserve()
    set_color(ctx, "#c9d5e1")
    ctx.set_line_width(2)
    ctx.stroke()
    colour = RED if kind in ("record", "stop", "resume") else TINT
    if kind == "record":
        circle(ctx, 32, 32, 21)
        vgradient(ctx, 11, 53, [(0, mix(RED, WHITE, 0.08)), (1, mix(RED, "#000000", 0.08))])
        ctx.fill()
        return c
    circle(ctx, 32, 32, 25)
    vgradient(ctx, 7, 57, [(0, mix(colour, WHITE, 0.08)), (1, mix(colour, "#000000", 0.08))])
    ctx.fill()
    set_color(ctx, WHITE)
    if kind == "stop":
        rrect(ctx, 23, 23, 18, 18, 3.5)
        ctx.fill()
    elif kind in ("play", "resume"):
        rpoly(ctx, [(26.5, 20.5), (43, 32), (26.5, 43.5)], 3)
        ctx.fill()
    elif kind == "pause":
        rrect(ctx, 23, 21, 6.5, 22, 2)
        ctx.fill()
        rrect(ctx, 34.5, 21, 6.5, 22, 2)
        ctx.fill()
    return c


# ---- photo access refused -------------------------------------------------------

def app_tile(ctx, x, y, size, colour, glyph):
    rrect(ctx, x, y, size, size, size * 0.24)
    vgradient(ctx, y, y + size, [(0, mix(colour, WHITE, 0.08)), (1, mix(colour, "#000000", 0.06))])
    ctx.fill()
    g = size * 0.66
    draw_glyph(ctx, glyph, x + (size - g) / 2, y + (size - g) / 2, g, WHITE, 2.2)


def read_allowed(ctx, cx, y, h=24):
    """The permission that lets the owner read the folder, ticked; centred on cx."""
    font(ctx, 11, True)
    ext = ctx.text_extents("Read")
    w = 24 + ext.x_advance + 11
    x = cx - w / 2
    rrect(ctx, x, y, w, h, h / 2)
    set_color(ctx, GREEN)
    ctx.fill()
    set_color(ctx, WHITE)
    ctx.set_line_width(2.2)
    ctx.move_to(x + 9, y + h / 2)
    ctx.line_to(x + 13, y + h / 2 + 4)
    ctx.line_to(x + 20, y + h / 2 - 5)
    ctx.stroke()
    draw_text(ctx, "Read", x + 24, y + h / 2 - (ext.y_bearing + ext.height / 2))


# On the desktop the photo library is a folder: access comes from the folder's permissions.
STEPS = [(TINT, "folder", "Files"), ("#e9873a", "photos", "Pictures"), ("#8b96a3", "gear", "Properties")]
LAST_STEP = (TINT_DARK, "lock", "Permissions")


def location_error_ipad():
    W, H = 80, 360
    c = Canvas(W, H)
    ctx = c.ctx
    y = 10
    for colour, glyph, label in STEPS:
        app_tile(ctx, 22, y, 36, colour, glyph)
        font(ctx, 10, True)
        set_color(ctx, INK)
        centred_text(ctx, label, 40, y + 48)
        ctx.save()
        ctx.translate(40, y + 70)
        ctx.rotate(math.pi / 2)
        draw_glyph(ctx, "chevron_right", -7, -7, 14, "#aab4bf", 2.6)
        ctx.restore()
        y += 84
    # the last step: let the owner read the folder
    colour, glyph, label = LAST_STEP
    app_tile(ctx, 22, y, 36, colour, glyph)
    font(ctx, 10, True)
    set_color(ctx, INK)
    centred_text(ctx, label, 40, y + 48)
    read_allowed(ctx, 40, y + 58)
    return c


def location_error_iphone():
    W, H = 320, 416
    c = Canvas(W, H)
    ctx = c.ctx
    vgradient(ctx, 0, H, [(0, "#f6f9fc"), (1, "#e9eff6")])
    ctx.paint()
    app_tile(ctx, W / 2 - 28, 22, 56, "#e9873a", "photo")
    font(ctx, 18, True)
    set_color(ctx, INK)
    centred_text(ctx, "Your photos cannot be read", W / 2, 104)
    font(ctx, 13, False)
    set_color(ctx, INK_SOFT)
    y = 128
    for line in wrap_lines(ctx, "Pagewick may not read the folder your photos are in. "
                           "Allow reading it in your file manager:", 270):
        centred_text(ctx, line, W / 2, y)
        y += 18
    # the steps as a list
    top, rowh = 176, 44
    rows = STEPS + [LAST_STEP]
    rrect(ctx, 16, top, W - 32, rowh * len(rows), 10)
    set_color(ctx, WHITE)
    ctx.fill_preserve()
    set_color(ctx, "#d3dde8")
    ctx.set_line_width(1)
    ctx.stroke()
    for i, (colour, glyph, label) in enumerate(rows):
        ry = top + i * rowh
        if i:
            set_color(ctx, "#e3e9f0")
            ctx.rectangle(62, ry, W - 78, 0.5)
            ctx.fill()
        app_tile(ctx, 28, ry + 8, 28, colour, glyph)
        font(ctx, 15, i == len(rows) - 1)
        set_color(ctx, INK)
        ext = ctx.text_extents(label)
        draw_text(ctx, label, 68, ry + rowh / 2 - (ext.y_bearing + ext.height / 2))
        if i < len(rows) - 1:
            font(ctx, 11, True)
            set_color(ctx, TINT)
            n = "%d" % (i + 1)
            circle(ctx, W - 56, ry + rowh / 2, 9)
            set_color(ctx, TINT_PALE)
            ctx.fill()
            set_color(ctx, TINT)
            centred_text(ctx, n, W - 56, ry + rowh / 2)
            draw_glyph(ctx, "chevron_right", W - 40, ry + rowh / 2 - 7, 14, "#b3bcc6", 2.6)
        else:
            read_allowed(ctx, W - 66, ry + 10)
    font(ctx, 13, False)
    set_color(ctx, INK_SOFT)
    y = top + rowh * len(rows) + 30
    for line in wrap_lines(ctx, "Then come back here and pick your photos again.", 270):
        centred_text(ctx, line, W / 2, y)
        y += 18
    return c


# ---- introduction pages ----------------------------------------------------------

INTRO = [
    ("Welcome to Pagewick", "Your documents, neatly kept and always at hand."),
    ("Organise in folders", "Create folders, then copy, move, rename and zip files in a few taps."),
    ("Bring your files in", "Transfer files from your computer over Wi-Fi, from FTP servers and from cloud storage."),
    ("Create as you go", "Turn photos into PDF documents, jot down text notes and record audio."),
    ("Keep it private", "Lock the private folder with a password and the whole app with a passcode."),
]


def _intro_art(ctx, page, cx, cy, u):
    """Illustration of one page, centred on (cx, cy); u is the unit (about a tenth of the art)."""
    if page == 0:
        for dx, rot, draw in ((-2.4, -0.22, lambda x, y, s: draw_file_icon(ctx, x, y, s, None, FAMILY["sheet"], "table")),
                              (2.4, 0.22, lambda x, y, s: draw_file_icon(ctx, x, y, s, None, FAMILY["word"], "lines")),
                              (0, 0.0, lambda x, y, s: draw_file_icon(ctx, x, y, s, "PDF", FAMILY["pdf"], "layout"))):
            ctx.save()
            ctx.translate(cx + dx * u, cy + abs(dx) * 0.25 * u)
            ctx.rotate(rot)
            s = u * 6.0 / 40.0
            draw(-20 * s, -20 * s, s)
            ctx.restore()
    elif page == 1:
        s = u * 8.0 / 32.0
        ox, oy = cx - 16 * s, cy - 12.5 * s + 0.6 * u
        rpoly(ctx, [(ox + 1 * s, oy + 1.5 * s), (ox + 11 * s, oy + 1.5 * s), (ox + 13.5 * s, oy + 4.2 * s),
                    (ox + 31 * s, oy + 4.2 * s), (ox + 31 * s, oy + 23.5 * s), (ox + 1 * s, oy + 23.5 * s)], 2.5 * s)
        set_color(ctx, mix(TINT, WHITE, 0.45))
        ctx.fill()
        fs = u * 3.0 / 40.0
        for i, (lab, fam, gl) in enumerate((("PDF", "pdf", "layout"), ("TXT", "text", "lines"),
                                            ("PNG", "image", "picture"))):
            draw_file_icon(ctx, cx + (i - 1) * 2.3 * u - 20 * fs, oy + 2.4 * s - (1.1 * u if i == 1 else 0.6 * u), fs,
                           lab, FAMILY[fam], gl)
        rpoly(ctx, [(ox + 1 * s, oy + 10.5 * s), (ox + 31 * s, oy + 10.5 * s), (ox + 31 * s, oy + 23.5 * s),
                    (ox + 1 * s, oy + 23.5 * s)], 2.5 * s)
        set_color(ctx, WHITE)
        ctx.fill()
        draw_glyph(ctx, "folder_plus", cx - 1.5 * u, oy + 17 * s - 1.5 * u, 3.0 * u, TINT, 2.0)
    elif page == 2:
        # computer, arrow, the app
        rrect(ctx, cx - 5.2 * u, cy - 2.2 * u, 4.2 * u, 3.0 * u, 0.35 * u)
        set_color(ctx, WHITE)
        ctx.fill()
        rrect(ctx, cx - 4.9 * u, cy - 1.9 * u, 3.6 * u, 2.2 * u, 0.15 * u)
        set_color(ctx, mix(TINT, WHITE, 0.75))
        ctx.fill()
        ctx.rectangle(cx - 3.45 * u, cy + 0.8 * u, 0.7 * u, 0.6 * u)
        set_color(ctx, WHITE)
        ctx.fill()
        rrect(ctx, cx - 4.2 * u, cy + 1.35 * u, 2.2 * u, 0.3 * u, 0.15 * u)
        ctx.fill()
        rrect(ctx, cx + 1.6 * u, cy - 2.6 * u, 3.0 * u, 4.4 * u, 0.45 * u)
        ctx.fill()
        rrect(ctx, cx + 1.85 * u, cy - 2.25 * u, 2.5 * u, 3.5 * u, 0.15 * u)
        set_color(ctx, mix(TINT, WHITE, 0.75))
        ctx.fill()
        folder_shape(ctx, cx + 2.3 * u, cy - 1.1 * u, u * 1.6 / 32.0)
        draw_glyph(ctx, "wifi", cx - 1.2 * u, cy - 4.6 * u, 2.4 * u, WHITE, 2.2)
        for k in (-1, 1):
            ctx.save()
            ctx.translate(cx + 0.3 * u, cy + k * 0.45 * u)
            if k > 0:
                ctx.scale(-1, 1)
            set_color(ctx, WHITE)
            ctx.set_line_width(0.22 * u)
            ctx.move_to(-0.8 * u, 0)
            ctx.line_to(0.8 * u, 0)
            ctx.stroke()
            ctx.move_to(0.35 * u, -0.45 * u)
            ctx.line_to(0.8 * u, 0)
            ctx.line_to(0.35 * u, 0.45 * u)
            ctx.stroke()
            ctx.restore()
    elif page == 3:
        for i, (glyph, colour) in enumerate((("page_photo", FAMILY["pdf"]), ("notes", FAMILY["text"]),
                                             ("mic", FAMILY["audio"]))):
            x = cx + (i - 1) * 3.6 * u
            y = cy + (0.9 * u if i != 1 else -0.9 * u)
            circle(ctx, x, y, 1.6 * u)
            set_color(ctx, WHITE)
            ctx.fill()
            draw_glyph(ctx, glyph, x - 1.0 * u, y - 1.0 * u, 2.0 * u, colour, 2.0)
    elif page == 4:
        r = 2.4 * u
        set_color(ctx, WHITE)
        ctx.set_line_width(0.8 * u)
        ctx.new_sub_path()
        ctx.arc(cx, cy - 0.6 * u, r * 0.62, math.pi, 0)
        ctx.line_to(cx + r * 0.62, cy + 0.2 * u)
        ctx.move_to(cx - r * 0.62, cy + 0.2 * u)
        ctx.line_to(cx - r * 0.62, cy - 0.6 * u)
        ctx.stroke()
        rrect(ctx, cx - 2.4 * u, cy - 0.2 * u, 4.8 * u, 3.9 * u, 0.6 * u)
        ctx.fill()
        circle(ctx, cx, cy + 1.4 * u, 0.45 * u)
        set_color(ctx, TINT_DARK)
        ctx.fill()
        rrect(ctx, cx - 0.18 * u, cy + 1.4 * u, 0.36 * u, 1.2 * u, 0.15 * u)
        ctx.fill()


def intro_page(W, H, page, big):
    c = Canvas(W, H, fill=WHITE)
    ctx = c.ctx
    top = H * (0.58 if big else 0.55)
    vgradient(ctx, 0, top, [(0, mix(TINT, WHITE, 0.06)), (1, TINT_DARK)])
    ctx.rectangle(0, 0, W, top + H * 0.03)
    ctx.fill()
    # a gentle curve closes the coloured part
    ctx.move_to(0, top - H * 0.03)
    ctx.curve_to(W * 0.3, top + H * 0.015, W * 0.7, top + H * 0.015, W, top - H * 0.03)
    ctx.line_to(W, H)
    ctx.line_to(0, H)
    ctx.close_path()
    set_color(ctx, WHITE)
    ctx.fill()
    cx, cy = W / 2, top * 0.52
    u = min(W, top) / 13.0
    for k, a in ((4.6, 0.06), (3.7, 0.09)):
        circle(ctx, cx, cy, k * u)
        set_color(ctx, WHITE, a)
        ctx.fill()
    _intro_art(ctx, page, cx, cy, u)
    title, text = INTRO[page]
    title_y = H * (0.66 if big else 0.625)
    font(ctx, 30 if big else 20, True)
    set_color(ctx, INK)
    centred_text(ctx, title, W / 2, title_y)
    font(ctx, 19 if big else 13.5, False)
    set_color(ctx, INK_SOFT)
    y = title_y + (44 if big else 28)
    for line in wrap_lines(ctx, text, W * (0.62 if big else 0.84)):
        centred_text(ctx, line, W / 2, y)
        y += 28 if big else 19
    # page dots; the screen puts its Skip and Next buttons below them
    d = 10 if big else 7
    gap = d * 2.2
    x0 = W / 2 - gap * 2
    for i in range(5):
        circle(ctx, x0 + i * gap, H * 0.82, d / 2)
        set_color(ctx, TINT if i == page else "#d2dbe5")
        ctx.fill()
    return c


def register(image):
    for dev, portrait, landscape in (("ipad", 768, 1024), ("iphone", 320, 480)):
        for n, folders in ((1, True), (2, False)):
            image("seprator%d-%s.png" % (n, dev), "section headers")(lambda w=portrait, f=folders: section_header(w, f))
            image("seprator%dlandscape-%s.png" % (n, dev), "section headers")(
                lambda w=landscape, f=folders: section_header(w, f))
    image("rowseperator-ipad.png", "row separators")(lambda: row_separator(1024))
    image("rowseperator-iphone.png", "row separators")(lambda: row_separator(568))

    image("navigationbar-ipad.png", "bars")(nav_bar)
    image("navbarpattern.png", "bars")(nav_pattern)
    image("grid-ipad.png", "window patterns")(lambda: grid_tile(48))
    image("grid-iphone.png", "window patterns")(lambda: grid_tile(32))
    image("grid-iphone-568h.png", "window patterns")(lambda: grid_tile(32))
    image("swipeoptions.png", "side-swipe panel")(swipe_panel)
    image("passwordbox-iphone.png", "password box")(password_box)
    image("Info_bg.png", "security settings background")(info_background)

    for name, kind in (("record_btn.png", "record"), ("stop_btn.png", "stop"), ("play_btn.png", "play"),
                       ("iphone_pause_btn.png", "pause"), ("iphone_resume_btn.png", "resume")):
        image(name, "recorder buttons")(lambda k=kind: round_button(k))
    image("mic_bg_ipad.png", "recorder backgrounds", True)(lambda: recorder_background(768, 960, 300, 120, 260))
    image("mic_bg-iphone.png", "recorder backgrounds", True)(lambda: recorder_background(320, 416, 122, 56, 150))
    image("recorder-index-568.png", "recorder backgrounds", True)(lambda: recorder_background(320, 504, 140, 62, 180))

    image("locationerror-ipad.png", "photo access refused")(location_error_ipad)
    image("locationerror-iphone@2x.png", "photo access refused", True)(location_error_iphone)

    for i in range(5):
        image("gettingstarted-ipad-%d.png" % (i + 1), "introduction", True)(lambda p=i: intro_page(768, 1024, p, True))
    for i in range(5):
        image("gettingstarted_4_%d.png" % (i + 1), "introduction", True)(lambda p=i: intro_page(320, 480, p, False))
    for i in range(5):
        image("gettingstarted_5_%d.png" % (i + 1), "introduction", True)(lambda p=i: intro_page(320, 568, p, False))
