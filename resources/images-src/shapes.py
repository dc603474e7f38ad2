"""Shapes of the icon family that several images share (file sheets, folders, locks)."""

import math

from glyphs import draw_glyph
from pwdraw import (FAMILY, TINT, TINT_DARK, WHITE, centred_text, circle, fit_font, mix, rpoly, rrect,
                    set_color)


def draw_file_icon(ctx, x, y, s, label, colour, glyph):
    """A coloured sheet with a folded corner, a white glyph and a label, in a 40-point box."""
    ctx.save()
    ctx.translate(x, y)
    ctx.scale(s, s)
    x0, y0, x1, y1, fold = 6.0, 2.0, 34.0, 38.0, 9.0
    rpoly(ctx, [(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)], 3.0)
    set_color(ctx, colour)
    ctx.fill()
    rpoly(ctx, [(x1 - fold, y0), (x1, y0 + fold), (x1 - fold + 1.5, y0 + fold)], 1.2)
    set_color(ctx, mix(colour, WHITE, 0.5))
    ctx.fill()
    if glyph:
        draw_glyph(ctx, glyph, 20 - 8, 9.5, 16, WHITE, 2.3)
    if label:
        fit_font(ctx, label, 23.5, 8.5, 5.0, bold=True, spacing=0.2)
        set_color(ctx, WHITE)
        centred_text(ctx, label, 20, 31.2, spacing=0.2)
    ctx.restore()


def draw_zip_icon(ctx, x, y, s):
    """The archive sheet: a zipper runs down from the top edge to its pull."""
    colour = FAMILY["archive"]
    draw_file_icon(ctx, x, y, s, "ZIP", colour, None)
    ctx.save()
    ctx.translate(x, y)
    ctx.scale(s, s)
    set_color(ctx, WHITE)
    for i in range(6):
        zy = 2.0 + i * 2.6
        zx = 17.2 if i % 2 == 0 else 20.0
        rrect(ctx, zx, zy, 2.8, 1.6, 0.5)
        ctx.fill()
    rrect(ctx, 16.6, 17.6, 6.8, 7.4, 1.6)
    ctx.fill()
    rrect(ctx, 18.6, 20.6, 2.8, 2.6, 0.6)
    set_color(ctx, colour)
    ctx.fill()
    ctx.restore()


def folder_shape(ctx, ox=0.0, oy=0.0, s=1.0, back=TINT_DARK, front=TINT, paper=True):
    """The folder of the family in a 32 x 25 box, placed at (ox, oy) and scaled by s."""
    def P(px, py):
        return (ox + px * s, oy + py * s)
    rpoly(ctx, [P(1, 1.5), P(11, 1.5), P(13.5, 4.2), P(31, 4.2), P(31, 23.5), P(1, 23.5)], 2.5 * s)
    set_color(ctx, back)
    ctx.fill()
    if paper:
        rrect(ctx, *P(3.5, 6.2), 25 * s, 10 * s, 1.5 * s)
        set_color(ctx, WHITE, 0.92)
        ctx.fill()
    rpoly(ctx, [P(1, 8.8), P(31, 8.8), P(31, 23.5), P(1, 23.5)], 2.5 * s)
    set_color(ctx, front)
    ctx.fill()


def small_lock(ctx, cx, cy, scale, colour, hole):
    """A filled padlock about 8.4 x 11 points at scale 1, centred near (cx, cy)."""
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(scale, scale)
    set_color(ctx, colour)
    ctx.set_line_width(1.5)
    ctx.new_sub_path()
    ctx.arc(0, -1.6, 2.6, math.pi, 0)
    ctx.line_to(2.6, 0)
    ctx.move_to(-2.6, 0)
    ctx.line_to(-2.6, -1.6)
    ctx.stroke()
    rrect(ctx, -4.2, -0.6, 8.4, 6.6, 1.4)
    ctx.fill()
    circle(ctx, 0, 2.2, 1.0)
    set_color(ctx, hole)
    ctx.fill()
    ctx.rectangle(-0.45, 2.2, 0.9, 2.0)
    ctx.fill()
    ctx.restore()
