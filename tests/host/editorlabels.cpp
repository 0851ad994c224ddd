/*
 * Recognises label text in a screenshot by comparing 8 x 16 pixel cells with a strip of glyph
 * pictures. The constructor loads the strip as grey levels and throws if it cannot. match scores
 * one cell against one glyph; shows uses it to test an expected text, and read to find an unknown
 * one, both taking labels as centred on a fixed grid.
 */
#include "editorlabels.h"

#include <png.h>

#include <cstring>
#include <stdexcept>

namespace
{
    constexpr int firstcolumnx = 37, columnspacing = 248, firstrowy = 46, rowspacing = 100;
    constexpr int glyphwidth = 8, glyphheight = 16;
    // Of a cell's 128 pixels at least 122 must agree.
    constexpr double wellshown = 0.95;

    int brightness (const uint8_t* rgb) { return (rgb[0] + rgb[1] + rgb[2]) / 3; }
}

editorlabels::editorlabels (const std::string& glyphstrip)
{
    png_image image;
    std::memset (&image, 0, sizeof (image));
    image.version = PNG_IMAGE_VERSION;
    if (! png_image_begin_read_from_file (&image, glyphstrip.c_str()))
        throw std::runtime_error ("cannot read " + glyphstrip);
    image.format = PNG_FORMAT_GRAY;
    strip.resize (PNG_IMAGE_SIZE (image));
    // A row stride of 0 packs the rows without padding, as match's indexing by stripwidth needs.
    if (! png_image_finish_read (&image, nullptr, strip.data(), 0, nullptr) || (int) image.height != glyphheight)
        throw std::runtime_error ("cannot read " + glyphstrip);
    stripwidth = (int) image.width;
}

double editorlabels::match (const lv2uihost::screenshot& shot, int left, int top, int glyph) const
{
    int hits = 0;
    for (int y = 0; y < glyphheight; ++y)
        for (int x = 0; x < glyphwidth; ++x)
        {
            // One pixel outside the shot fails the whole cell.
            if (left + x < 0 || top + y < 0 || left + x >= shot.width || top + y >= shot.height)
                return 0.0;
            const bool ink = strip[(size_t) y * (size_t) stripwidth + (size_t) (glyph * glyphwidth + x)] > 127;
            const int b = brightness (shot.at (left + x, top + y));
            // Levels from 40 to 200 miss for ink and background alike.
            hits += ink ? b > 200 : b < 40;
        }
    return hits / (double) (glyphwidth * glyphheight);
}

bool editorlabels::shows (const lv2uihost::screenshot& shot, int column, int row, const std::string& text) const
{
    const int cx = firstcolumnx + columnspacing * column, cy = firstrowy + rowspacing * row;
    // Three letters at column 1, row 0 centre on 285, 46, so the first cell starts at 273, 38.
    const int left = cx - glyphwidth * (int) text.size() / 2, top = cy - glyphheight / 2;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // A character's index in labelglyphs is its cell number in the strip, so both must keep
        // one order.
        const char* glyph = std::strchr (labelglyphs, text[i]);
        if (glyph == nullptr || match (shot, left + glyphwidth * (int) i, top, (int) (glyph - labelglyphs)) < wellshown)
            return false;
    }
    return ! text.empty();
}

std::string editorlabels::read (const lv2uihost::screenshot& shot, int column, int row) const
{
    const int cx = firstcolumnx + columnspacing * column, cy = firstrowy + rowspacing * row;
    // Longest first, since the middle letter of a three-letter label would also match as a
    // one-letter label.
    for (int length = 6; length > 0; --length)
    {
        std::string text;
        for (int i = 0; i < length; ++i)
        {
            int best = -1;
            double bestmatch = wellshown;
            // Each better match raises the bar, and a tie goes to the later glyph.
            for (int g = 0; labelglyphs[g] != 0; ++g)
                if (const double m = match (shot, cx - glyphwidth * length / 2 + glyphwidth * i, cy - glyphheight / 2, g); m >= bestmatch)
                {
                    best = g;
                    bestmatch = m;
                }
            if (best < 0)
                break;
            text += labelglyphs[best];
        }
        if ((int) text.size() == length)
            return text;
    }
    return "(no label)";
}
