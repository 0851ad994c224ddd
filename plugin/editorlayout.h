#pragma once

#include "parameters.h"

// The interface's geometry in interface pixels (the window at scale 1, y down). Every number
// is read off the artwork: tools/make_editor_art.py draws resources/base.png (the region mask)
// and resources/txt.png (the label glyphs) from these same figures, and the unit tests check
// the table against those images.
namespace editorlayout
{
    // make_editor_art.py: W, H.
    constexpr int width = 322;
    constexpr int height = 408;

    // make_editor_art.py, knob_centre(): the controls sit on a grid of two columns and four
    // rows; parametertable gives each control its column and row.
    constexpr int firstcolumnx = 37;
    constexpr int columnspacing = 248;
    constexpr int firstrowy = 46;
    constexpr int rowspacing = 100;

    // make_editor_art.py, draw_base(): each disc is a face of radius 27 inside a 2-pixel edge
    // out to radius 29. The whole disc takes the pointer; a knob's pointer reaches the edge of
    // the face, and the Monitor switch's lit shape lies within the face's square.
    constexpr int discradius = 29;
    constexpr int faceradius = 27;
    constexpr int pointerwidth = 2;
    constexpr int switchbox = 2 * faceradius;
    // A knob's pointer turns through this share of a full turn from 0 to 1, centred upright.
    constexpr float pointersweep = 0.748f;

    // make_editor_art.py, draw_base(): the cabinet, columns 81-243 with its outline, and its
    // face over rows 12-394, which are also the level meter's scale. The shader tells the
    // cabinet from the knob discs, all of them red in the mask, by a column in each gap
    // between them.
    constexpr int cabinetleft = 81;
    constexpr int cabinetright = 243;
    constexpr int metertop = 12;
    constexpr int meterbottom = 394;
    constexpr float cabinetsplitleft = (float) (firstcolumnx + faceradius + cabinetleft) / 2.0f;
    constexpr float cabinetsplitright = (float) (cabinetright + 1 + firstcolumnx + columnspacing - faceradius) / 2.0f;
    static_assert (firstcolumnx + faceradius < cabinetleft && cabinetright + 1 < firstcolumnx + columnspacing - faceradius,
                   "the knob discs clear of the cabinet");

    // The level history: a strip of one pixel per two columns, mirrored about the middle.
    constexpr int historywidth = width / 2;

    struct point
    {
        int x, y;
    };

    constexpr point controlcentre (controlindex control)
    {
        const auto& row = controlfacts (control);
        return { firstcolumnx + columnspacing * row.column, firstrowy + rowspacing * row.row };
    }

    // Closed rectangles, edges included.
    struct box
    {
        float left, top, right, bottom;
        constexpr bool contains (float x, float y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    };

    // The cabinet's title panel: the lettering "OKAVEL" (title box x 137-205, y 150-186) and the
    // plug emblem below it (x 137-179, y 197-239) with a few pixels to spare around both. The
    // emblem alone answers a pointer within its own box.
    constexpr box titlepanel { 134.0f, 144.0f, 209.0f, 242.0f };
    constexpr box emblem { 135.0f, 195.0f, 181.0f, 241.0f };
    // The pointer's light sweeps across the lettering from one column before its left edge
    // to one after its right edge.
    constexpr int titleleft = 137;
    constexpr int titleright = 205;
    constexpr int titlesweepleft = titleleft - 1;
    constexpr int titlesweepright = titleright + 2;

    // make_editor_art.py, LABELCHARS and draw_labels(): the value labels' glyphs, 8 x 16 each,
    // in one strip (txt.png) in this order. The label shader samples the strip by this count.
    inline constexpr char labelglyphs[] = "0123456789kHzOffmsdB-";
    constexpr int labelglyphcount = (int) sizeof (labelglyphs) - 1;
    constexpr int glyphwidth = 8;
    constexpr int glyphheight = 16;
}
