"""Line glyphs drawn on a 24-unit grid with round caps and joins.

Each glyph draws with the current source colour and line width; draw_glyph()
places one in a box and keeps any erasing it does inside its own layer."""

import math

import cairo

from pwdraw import circle, cloud_path, rpoly, rrect, set_color


def _line(ctx, *pts):
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)
    ctx.stroke()


def _erase(ctx, fn):
    ctx.save()
    ctx.set_operator(cairo.OPERATOR_CLEAR)
    fn()
    ctx.restore()


def _folder_outline(ctx):
    rpoly(ctx, [(3, 5), (9.5, 5), (11.5, 7.5), (21, 7.5), (21, 19.5), (3, 19.5)], 2)
    ctx.stroke()


def g_folder(ctx):
    _folder_outline(ctx)


def g_folder_plus(ctx):
    _folder_outline(ctx)
    _line(ctx, (12, 10.5), (12, 16.5))
    _line(ctx, (9, 13.5), (15, 13.5))


def g_folder_move(ctx):
    _folder_outline(ctx)
    _line(ctx, (8, 13.5), (16, 13.5))
    _line(ctx, (13, 10.5), (16, 13.5), (13, 16.5))


def _page(ctx, fold=5.0):
    rpoly(ctx, [(5, 2.5), (19 - fold, 2.5), (19, 2.5 + fold), (19, 21.5), (5, 21.5)], 2)
    ctx.stroke()
    _line(ctx, (19 - fold, 2.5), (19 - fold, 2.5 + fold), (19, 2.5 + fold))


def g_page(ctx):
    _page(ctx)


def g_page_photo(ctx):
    _page(ctx)
    rpoly(ctx, [(8, 18), (11, 13.5), (13, 16), (14.2, 14.5), (16, 18)], 0.8)
    ctx.stroke()
    circle(ctx, 10, 9.5, 1.6)
    ctx.fill()


def g_notes(ctx):
    rrect(ctx, 5, 4, 14, 17.5, 2)
    ctx.stroke()
    for x in (9, 12, 15):
        _line(ctx, (x, 2), (x, 6))
    for y, x1 in ((10.5, 16), (14, 16), (17.5, 13)):
        _line(ctx, (8.5, y), (x1, y))


def g_mic(ctx):
    rrect(ctx, 9, 2.5, 6, 11.5, 3)
    ctx.stroke()
    ctx.new_sub_path()
    ctx.arc(12, 11, 6, 0, math.pi)
    ctx.stroke()
    _line(ctx, (12, 17), (12, 21))
    _line(ctx, (8.5, 21), (15.5, 21))


def g_download(ctx):
    rpoly(ctx, [(4, 14), (4, 20), (20, 20), (20, 14)], 2, closed=False)
    ctx.stroke()
    _line(ctx, (12, 3.5), (12, 14.5))
    _line(ctx, (7.5, 10), (12, 14.5), (16.5, 10))


def g_sort(ctx):
    _line(ctx, (7.5, 20), (7.5, 4))
    _line(ctx, (3.8, 7.7), (7.5, 4), (11.2, 7.7))
    _line(ctx, (16.5, 4), (16.5, 20))
    _line(ctx, (12.8, 16.3), (16.5, 20), (20.2, 16.3))


def g_copy(ctx):
    rrect(ctx, 3.5, 3.5, 12, 12, 2)
    ctx.stroke()
    _erase(ctx, lambda: (rrect(ctx, 7.5, 7.5, 14, 14, 3), ctx.fill()))
    rrect(ctx, 8.5, 8.5, 12, 12, 2)
    ctx.stroke()


def g_paste(ctx):
    rrect(ctx, 5, 4, 14, 17.5, 2)
    ctx.stroke()
    _erase(ctx, lambda: (rrect(ctx, 7.5, 1, 9, 6.5, 2), ctx.fill()))
    rrect(ctx, 9, 2.5, 6, 3.5, 1.2)
    ctx.fill()
    _line(ctx, (8.5, 11), (15.5, 11))
    _line(ctx, (8.5, 15), (13, 15))


def g_trash(ctx):
    _line(ctx, (4, 6.5), (20, 6.5))
    rpoly(ctx, [(9.5, 6.5), (9.5, 3.5), (14.5, 3.5), (14.5, 6.5)], 1, closed=False)
    ctx.stroke()
    rpoly(ctx, [(6, 6.5), (7.2, 20.5), (16.8, 20.5), (18, 6.5)], 1.8, closed=False)
    ctx.stroke()
    _line(ctx, (10, 10.5), (10.3, 16.5))
    _line(ctx, (14, 10.5), (13.7, 16.5))


def g_pencil(ctx):
    rpoly(ctx, [(4, 20), (5, 15.5), (15.5, 5), (19, 8.5), (8.5, 19)], 1)
    ctx.stroke()
    _line(ctx, (13, 7.5), (16.5, 11))


def g_rename(ctx):
    rpoly(ctx, [(3.5, 17.5), (4.3, 13.8), (13.3, 4.8), (16.2, 7.7), (7.2, 16.7)], 0.8)
    ctx.stroke()
    _line(ctx, (11.3, 6.8), (14.2, 9.7))
    _line(ctx, (12, 20.5), (20.5, 20.5))


def g_box(ctx):
    rrect(ctx, 2.5, 4, 19, 5, 1.5)
    ctx.stroke()
    rpoly(ctx, [(4, 9), (4, 20), (20, 20), (20, 9)], 2, closed=False)
    ctx.stroke()
    _line(ctx, (10, 13), (14, 13))


def g_mail(ctx):
    rrect(ctx, 3, 5, 18, 14, 2)
    ctx.stroke()
    _line(ctx, (4, 6.5), (12, 12.8), (20, 6.5))


def g_openin(ctx):
    rpoly(ctx, [(11, 5), (4.5, 5), (4.5, 19.5), (19, 19.5), (19, 13)], 2, closed=False)
    ctx.stroke()
    _line(ctx, (11, 13.5), (20, 4.5))
    _line(ctx, (14, 4), (20.5, 4), (20.5, 10.5))


def g_share(ctx):
    rpoly(ctx, [(8.5, 9.5), (5, 9.5), (5, 21), (19, 21), (19, 9.5), (15.5, 9.5)], 2, closed=False)
    ctx.stroke()
    _line(ctx, (12, 15), (12, 2.5))
    _line(ctx, (8.2, 6.3), (12, 2.5), (15.8, 6.3))


def g_select_all(ctx):
    rrect(ctx, 3.5, 3.5, 17, 17, 3.5)
    ctx.stroke()
    _line(ctx, (8, 12.2), (10.8, 15), (16.2, 9.2))


def g_cancel(ctx):
    circle(ctx, 12, 12, 9)
    ctx.stroke()
    _line(ctx, (8.8, 8.8), (15.2, 15.2))
    _line(ctx, (15.2, 8.8), (8.8, 15.2))


def g_cloud(ctx):
    cloud_path(ctx, 1.5, 4, 21, 15)
    ctx.stroke()


def g_cloud_up(ctx):
    cloud_path(ctx, 1.5, 3, 21, 15)
    ctx.stroke()
    _erase(ctx, lambda: (ctx.rectangle(8.5, 12, 7, 12), ctx.fill()))
    _line(ctx, (12, 21.5), (12, 11.5))
    _line(ctx, (8.8, 14.7), (12, 11.5), (15.2, 14.7))


def g_cloud_down(ctx):
    cloud_path(ctx, 1.5, 3, 21, 15)
    ctx.stroke()
    _erase(ctx, lambda: (ctx.rectangle(8.5, 12, 7, 12), ctx.fill()))
    _line(ctx, (12, 11), (12, 21))
    _line(ctx, (8.8, 17.8), (12, 21), (15.2, 17.8))


def g_gear(ctx):
    teeth, ro, ri = 8, 10.2, 7.6
    pts = []
    for i in range(teeth):
        a = 2 * math.pi * i / teeth
        for da, r in ((-0.30, ri), (-0.17, ro), (0.17, ro), (0.30, ri)):
            pts.append((12 + r * math.cos(a + da), 12 + r * math.sin(a + da)))
    rpoly(ctx, pts, 0.9)
    ctx.stroke()
    circle(ctx, 12, 12, 3.2)
    ctx.stroke()


def g_search(ctx):
    circle(ctx, 10.5, 10.5, 6.5)
    ctx.stroke()
    _line(ctx, (15.4, 15.4), (20.5, 20.5))


def g_wifi(ctx):
    for r in (4.5, 9.0, 13.5):
        ctx.new_sub_path()
        ctx.arc(12, 19.5, r, math.radians(-135), math.radians(-45))
        ctx.stroke()
    circle(ctx, 12, 19.5, 1.7)
    ctx.fill()


def g_server(ctx):
    rrect(ctx, 3.5, 3.5, 17, 7.5, 2)
    ctx.stroke()
    rrect(ctx, 3.5, 13, 17, 7.5, 2)
    ctx.stroke()
    for y in (7.25, 16.75):
        circle(ctx, 7.5, y, 1.2)
        ctx.fill()
        _line(ctx, (11.5, y), (16.5, y))


def g_queue(ctx):
    _line(ctx, (3.5, 6), (12.5, 6))
    _line(ctx, (3.5, 12), (12.5, 12))
    _line(ctx, (3.5, 18), (9, 18))
    _line(ctx, (18, 4), (18, 19.5))
    _line(ctx, (14.5, 16), (18, 19.5), (21.5, 16))


def _picture(ctx, x, y, w, h):
    rrect(ctx, x, y, w, h, 2)
    ctx.stroke()
    s = w / 18.0
    rpoly(ctx, [(x + 1 * s, y + h - 1.6 * s), (x + 6 * s, y + h - 7.5 * s), (x + 10 * s, y + h - 3.5 * s),
                (x + 12.5 * s, y + h - 6 * s), (x + 17 * s, y + h - 1.6 * s)], 1, closed=False)
    ctx.stroke()
    circle(ctx, x + 13 * s, y + 4.3 * s, 1.5 * s)
    ctx.fill()


def g_photo(ctx):
    _picture(ctx, 3, 5, 18, 14)


def g_photos(ctx):
    rpoly(ctx, [(7, 5.5), (7, 3.5), (21, 3.5), (21, 14.5), (19, 14.5)], 2, closed=False)
    ctx.stroke()
    _picture(ctx, 3, 8, 15, 12.5)


def g_camera(ctx):
    rpoly(ctx, [(3, 7.5), (8, 7.5), (9.5, 4.5), (14.5, 4.5), (16, 7.5), (21, 7.5), (21, 19.5), (3, 19.5)], 2)
    ctx.stroke()
    circle(ctx, 12, 13.3, 3.6)
    ctx.stroke()


def g_sort_name(ctx):
    _line(ctx, (3.2, 11), (6.2, 3), (9.2, 11))
    _line(ctx, (4.4, 8.2), (8, 8.2))
    _line(ctx, (3.5, 14), (9, 14), (3.5, 21), (9, 21))
    _line(ctx, (16.5, 4), (16.5, 20))
    _line(ctx, (13, 16.5), (16.5, 20), (20, 16.5))


def g_calendar(ctx):
    rrect(ctx, 3.5, 5, 17, 15.5, 2.5)
    ctx.stroke()
    _line(ctx, (3.5, 10), (20.5, 10))
    _line(ctx, (8, 3), (8, 6.5))
    _line(ctx, (16, 3), (16, 6.5))
    for x, y in ((8, 13.5), (12, 13.5), (16, 13.5), (8, 17), (12, 17)):
        circle(ctx, x, y, 1.1)
        ctx.fill()


def g_bars(ctx):
    _line(ctx, (6, 20), (6, 14))
    _line(ctx, (12, 20), (12, 9))
    _line(ctx, (18, 20), (18, 4))


def g_shapes(ctx):
    rrect(ctx, 3.5, 3.5, 7, 7, 1.2)
    ctx.stroke()
    circle(ctx, 17, 7, 3.6)
    ctx.stroke()
    rpoly(ctx, [(7, 13.5), (10.8, 20.5), (3.2, 20.5)], 1)
    ctx.stroke()
    rpoly(ctx, [(17, 13.2), (20.8, 17), (17, 20.8), (13.2, 17)], 1)
    ctx.stroke()


def g_chevron_left(ctx):
    _line(ctx, (15, 4.5), (7.5, 12), (15, 19.5))


def g_chevron_right(ctx):
    _line(ctx, (9, 4.5), (16.5, 12), (9, 19.5))


def g_arrow_back(ctx):
    _line(ctx, (20, 12), (4.5, 12))
    _line(ctx, (10.5, 6), (4.5, 12), (10.5, 18))


def g_grid(ctx):
    for x in (3.5, 13.5):
        for y in (3.5, 13.5):
            rrect(ctx, x, y, 7, 7, 1.5)
            ctx.stroke()


def g_slideshow(ctx):
    rrect(ctx, 2.5, 4, 19, 13, 2)
    ctx.stroke()
    rpoly(ctx, [(10, 7.7), (15, 10.5), (10, 13.3)], 0.8)
    ctx.fill()
    _line(ctx, (12, 17), (12, 20.5))
    _line(ctx, (8, 20.5), (16, 20.5))


def g_sliders(ctx):
    for y, k in ((6, 15), (12, 8), (18, 13)):
        _line(ctx, (3.5, y), (20.5, y))
        _erase(ctx, lambda: (circle(ctx, k, y, 3.6), ctx.fill()))
        circle(ctx, k, y, 2.2)
        ctx.stroke()


def g_lock(ctx):
    ctx.new_sub_path()
    ctx.arc(12, 9, 4.5, math.pi, 0)
    ctx.line_to(16.5, 11)
    ctx.move_to(7.5, 11)
    ctx.line_to(7.5, 9)
    ctx.stroke()
    rrect(ctx, 4.5, 11, 15, 10.5, 2)
    ctx.stroke()
    _line(ctx, (12, 15), (12, 17.5))


# Glyphs used inside the coloured file icons.

def g_lines(ctx):
    for y, x1 in ((5, 20), (9.5, 20), (14, 20), (18.5, 14)):
        _line(ctx, (4, y), (x1, y))


def g_layout(ctx):
    rrect(ctx, 4, 4, 7, 7, 1)
    ctx.fill()
    _line(ctx, (14, 5), (20, 5))
    _line(ctx, (14, 9.5), (20, 9.5))
    _line(ctx, (4, 14.5), (20, 14.5))
    _line(ctx, (4, 19), (15, 19))


def g_table(ctx):
    rrect(ctx, 3.5, 4, 17, 16, 1.5)
    ctx.stroke()
    _line(ctx, (3.5, 9.5), (20.5, 9.5))
    _line(ctx, (3.5, 14.8), (20.5, 14.8))
    _line(ctx, (9.5, 4), (9.5, 20))


def g_chart(ctx):
    for x, top in ((5, 14), (10, 7), (15, 11), (20, 4)):
        _line(ctx, (x, 20), (x, top))


def g_screen_chart(ctx):
    rrect(ctx, 2.5, 3.5, 19, 13.5, 1.5)
    ctx.stroke()
    _line(ctx, (7.5, 13.5), (7.5, 11))
    _line(ctx, (12, 13.5), (12, 7.5))
    _line(ctx, (16.5, 13.5), (16.5, 9.5))
    _line(ctx, (12, 17), (12, 21))


def g_easel(ctx):
    rrect(ctx, 3, 3, 18, 12.5, 1.5)
    ctx.stroke()
    _line(ctx, (8, 20.5), (10.5, 15.5))
    _line(ctx, (16, 20.5), (13.5, 15.5))
    ctx.new_sub_path()
    ctx.move_to(12, 9.2)
    ctx.arc(12, 9.2, 3.6, -math.pi / 2, math.pi * 0.85)
    ctx.close_path()
    ctx.fill()


def g_picture(ctx):
    _picture(ctx, 3, 5, 18, 14)


def g_note(ctx):
    ctx.save()
    ctx.translate(9.5, 17.5)
    ctx.rotate(math.radians(-22))
    ctx.scale(3.6, 2.7)
    circle(ctx, 0, 0, 1)
    ctx.restore()
    ctx.fill()
    _line(ctx, (12.8, 16.6), (12.8, 3.5))
    ctx.move_to(12.8, 3.5)
    ctx.curve_to(16, 4.8, 19.5, 6.5, 18, 11)
    ctx.stroke()


def g_play(ctx):
    rpoly(ctx, [(8, 4.5), (19.5, 12), (8, 19.5)], 2.2)
    ctx.fill()


def g_code(ctx):
    _line(ctx, (8, 6.5), (2.8, 12), (8, 17.5))
    _line(ctx, (16, 6.5), (21.2, 12), (16, 17.5))
    _line(ctx, (13.5, 4.5), (10.5, 19.5))


def g_braces(ctx):
    for sx in (1, -1):
        ox = 12 - sx * 4.5
        ctx.move_to(ox + sx * 2.5, 3.5)
        ctx.curve_to(ox - sx * 0.5, 3.5, ox, 4.5, ox, 7)
        ctx.line_to(ox, 9.5)
        ctx.curve_to(ox, 11, ox - sx * 1, 12, ox - sx * 3, 12)
        ctx.curve_to(ox - sx * 1, 12, ox, 13, ox, 14.5)
        ctx.line_to(ox, 17)
        ctx.curve_to(ox, 19.5, ox - sx * 0.5, 20.5, ox + sx * 2.5, 20.5)
        ctx.stroke()


def g_hash(ctx):
    _line(ctx, (9.5, 3.5), (7.5, 20.5))
    _line(ctx, (16.5, 3.5), (14.5, 20.5))
    _line(ctx, (4, 8.5), (20.5, 8.5))
    _line(ctx, (3.5, 15.5), (20, 15.5))


def g_book(ctx):
    rpoly(ctx, [(12, 6.5), (9, 4.5), (3, 4.5), (3, 18.5), (9, 18.5), (12, 20.5)], 1.5, closed=False)
    ctx.stroke()
    rpoly(ctx, [(12, 6.5), (15, 4.5), (21, 4.5), (21, 18.5), (15, 18.5), (12, 20.5)], 1.5, closed=False)
    ctx.stroke()
    _line(ctx, (12, 6.5), (12, 20))


def g_pen_lines(ctx):
    for y, x1 in ((5, 12), (9.5, 10), (14, 7)):
        _line(ctx, (3.5, y), (x1, y))
    rpoly(ctx, [(9.5, 21), (10.3, 17.6), (18.2, 9.7), (21, 12.5), (13.1, 20.4)], 0.8)
    ctx.stroke()


def g_dots(ctx):
    for x in (6, 12, 18):
        circle(ctx, x, 12, 2)
        ctx.fill()


def g_clock(ctx):
    circle(ctx, 12, 12, 9)
    ctx.stroke()
    _line(ctx, (12, 6.5), (12, 12), (15.5, 14))


GLYPHS = {name[2:]: fn for name, fn in globals().items() if name.startswith("g_")}


def draw_glyph(ctx, name, x, y, size, colour, width=2.0, alpha=1.0):
    """Draw glyph `name` into the square (x, y, size) in `colour`; width is in grid units."""
    ctx.save()
    ctx.translate(x, y)
    ctx.scale(size / 24.0, size / 24.0)
    ctx.push_group()
    set_color(ctx, colour)
    ctx.set_line_width(width)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    GLYPHS[name](ctx)
    ctx.pop_group_to_source()
    ctx.paint_with_alpha(alpha)
    ctx.restore()
