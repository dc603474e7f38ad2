"""Contact sheet: every image with its name, and a mock of the main list."""

import os

import cairo

from pwdraw import HEADER, INK, SCALE, TINT, WHITE, font, rgb, set_color, text_width

DARK_GROUPS = ("white", "dark")


def _load(path):
    return cairo.ImageSurface.create_from_png(path)


def _blit(ctx, surf, x, y, w=None, h=None):
    """Draw surf at (x, y) in sheet pixels, scaled to w x h (default: natural size)."""
    sw, sh = surf.get_width(), surf.get_height()
    w = w or sw
    h = h or sh
    ctx.save()
    ctx.translate(x, y)
    ctx.scale(w / sw, h / sh)
    ctx.set_source_surface(surf, 0, 0)
    ctx.get_source().set_filter(cairo.FILTER_GOOD)
    ctx.paint()
    ctx.restore()


def _mock_list(ctx, out, x0, y0, width_pt):
    """The main list as an iPad shows it in portrait, drawn at 2x."""
    S = SCALE
    img = lambda n: _load(os.path.join(out, n))
    ctx.save()
    ctx.translate(x0, y0)
    ctx.scale(S, S)
    ctx.rectangle(0, 0, width_pt, 20 + 44 + 23 * 2 + 62 * 6 + 44)
    ctx.clip()
    # window pattern behind everything
    pat = cairo.SurfacePattern(img("grid-ipad.png"))
    pat.set_extend(cairo.EXTEND_REPEAT)
    m = cairo.Matrix(xx=S, yy=S)
    pat.set_matrix(m)
    ctx.set_source(pat)
    ctx.paint()
    # status strip + navigation bar
    set_color(ctx, "#000000")
    ctx.rectangle(0, 0, width_pt, 20)
    ctx.fill()
    nav = img("navigationbar-ipad.png")
    ctx.save()
    ctx.translate(0, 20)
    ctx.scale(width_pt / nav.get_width(), 44 / nav.get_height())
    ctx.set_source_surface(nav, 0, 0)
    ctx.paint()
    ctx.restore()
    font(ctx, 19, True)
    set_color(ctx, WHITE)
    t = "Documents"
    ctx.move_to(width_pt / 2 - text_width(ctx, t) / 2, 20 + 29)
    ctx.show_text(t)
    _blit(ctx, img("btnsettings-ipad.png"), 12, 20 + 9, 26, 26)
    # segmented control: search + Edit
    sx = width_pt - 110
    set_color(ctx, "#ffffff", 0.18)
    ctx.rectangle(sx, 20 + 5, 100, 34)
    ctx.fill()
    set_color(ctx, "#ffffff", 0.55)
    ctx.set_line_width(1)
    ctx.rectangle(sx + 0.5, 20 + 5.5, 99, 33)
    ctx.stroke()
    ctx.move_to(sx + 50, 25)
    ctx.line_to(sx + 50, 59)
    ctx.stroke()
    _blit(ctx, img("searchbutton.png"), sx + 14, 20 + 11, 22, 22)
    font(ctx, 14, True)
    set_color(ctx, WHITE)
    ctx.move_to(sx + 62, 20 + 27)
    ctx.show_text("Edit")

    y = 64
    rows = [
        ("seprator1-ipad.png", "[4]", [
            ("iconicloud-iphone.png", (10, 17, 32, 25), "Backup", "Total:3", False),
            ("folderlocked.png", (10, 17, 32, 25), "Private", "Total:12", True),
            ("recentlyviewed.png", (10, 17, 32, 25), "Recents", "Total:7", False),
        ]),
        ("seprator2-ipad.png", "[3]", [
            ("pdf.png", (10, 10, 40, 40), "Annual report 2026.pdf", "Size:2.4 MB", False),
            ("xls.png", (10, 10, 40, 40), "Budget.xlsx", "Size:86 KB", False),
            ("icn-audio.png", (10, 10, 40, 40), "2026 Dec 14 09:12:55.caf", "Size:1.1 MB", False),
        ]),
    ]
    for sep, count, entries in rows:
        s = img(sep)
        _blit(ctx, s, 0, y, width_pt, 23)
        font(ctx, 15, True)
        set_color(ctx, HEADER)
        ctx.move_to(width_pt - 50, y + 15.5)
        ctx.show_text(count)
        y += 23
        for icon, (ix, iy, iw, ih), name, size, lock in entries:
            set_color(ctx, WHITE)
            ctx.rectangle(0, y, width_pt, 62)
            ctx.fill()
            _blit(ctx, img(icon), ix, y + iy, iw, ih)
            font(ctx, 18, True)
            set_color(ctx, INK)
            ctx.move_to(60, y + 9 + 18)
            ctx.show_text(name)
            font(ctx, 12, False)
            set_color(ctx, "#000000")
            ctx.move_to(60, y + 32 + 19)
            ctx.show_text("Modified:14 Dec 2026")
            ctx.move_to(230, y + 32 + 19)
            ctx.show_text(size)
            if lock:
                _blit(ctx, img("lock-ipad.png"), 230, y + 10, 28, 28)
            # disclosure indicator
            set_color(ctx, "#c4c9d0")
            ctx.set_line_width(2.2)
            ctx.move_to(width_pt - 22, y + 25)
            ctx.line_to(width_pt - 16, y + 31)
            ctx.line_to(width_pt - 22, y + 37)
            ctx.stroke()
            _blit(ctx, img("rowseperator-ipad.png"), -35, y + 61, width_pt + 35, 1)
            y += 62
    # bottom toolbar
    vgrad = cairo.LinearGradient(0, y, 0, y + 44)
    vgrad.add_color_stop_rgba(0, *rgb(TINT))
    vgrad.add_color_stop_rgba(1, *rgb(TINT))
    ctx.set_source(vgrad)
    ctx.rectangle(0, y, width_pt, 44)
    ctx.fill()
    names = ["toolbar-download.png", "toolbar-newfolder.png", "toolbar-pdf.png", "toolbar-notes.png",
             "toolbar-recorder.png", "toolbar-sort.png"]
    step = width_pt / len(names)
    for i, n in enumerate(names):
        _blit(ctx, img(n), step * i + step / 2 - 14, y + 8, 28, 28)
    ctx.restore()
    return (20 + 44 + 23 * 2 + 62 * 6 + 44) * S


def make(out, images, path):
    W = 1700
    cell_w, pad = 200, 24
    groups = []
    for name, group, _fn, _p in images:
        if not groups or groups[-1][0] != group:
            groups.append((group, []))
        groups[-1][1].append(name)

    # lay out first to know the height
    def layout(ctx):
        y = pad
        for group, names in groups:
            if ctx:
                font(ctx, 22, True)
                set_color(ctx, INK)
                ctx.move_to(pad, y + 22)
                ctx.show_text(group)
            y += 34
            x, row_h = pad, 0
            for n in names:
                s = _load(os.path.join(out, n))
                w, h = s.get_width(), s.get_height()
                k = min(1.0, 760.0 / w, 520.0 / h)
                dw, dh = w * k, h * k
                cw = max(cell_w, dw + 20)
                if x + cw > W - pad:
                    x, y, row_h = pad, y + row_h, 0
                if ctx:
                    bg = TINT if "tinted" in group else "#1f2329" if "dark" in group else "#f2f4f7"
                    set_color(ctx, bg)
                    ctx.rectangle(x, y, cw - 10, dh + 20)
                    ctx.fill()
                    _blit(ctx, s, x + (cw - 10 - dw) / 2, y + 10, dw, dh)
                    font(ctx, 13, False)
                    set_color(ctx, INK)
                    ctx.move_to(x, y + dh + 38)
                    ctx.show_text("%s  %dx%d" % (n, w, h))
                x += cw
                row_h = max(row_h, dh + 56)
            y += row_h + 10
        return y

    height = layout(None) + 40
    surf = cairo.ImageSurface(cairo.FORMAT_RGB24, W, int(height + 1100))
    ctx = cairo.Context(surf)
    set_color(ctx, WHITE)
    ctx.paint()
    y = layout(ctx) + 20
    font(ctx, 22, True)
    set_color(ctx, INK)
    ctx.move_to(pad, y + 22)
    ctx.show_text("main list, iPad portrait (768 points, drawn at 2x)")
    if os.path.exists(os.path.join(out, "seprator1-ipad.png")):
        _mock_list(ctx, out, pad, y + 36, 768)
    surf.write_to_png(path)
