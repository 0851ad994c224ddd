#pragma once

#include <string>
#include <vector>

#include "lv2uihost.h"

// Reads the value labels off a capture of the editor at interface scale 1, with the glyphs of
// resources/txt.png. The figures are the editor's own (plugin/editorlayout.h): the controls
// on a grid of two columns 248 px apart from x 37 and four rows 100 px apart from y 46, each
// label centred on its control in 8 x 16 glyph cells, the glyphs in the strip in the order
// of `labelglyphs`.
class editorlabels
{
public:
    explicit editorlabels (const std::string& glyphstrip);

    // True when the label on the control in `column`, `row` reads `text`: the glyphs' pixels
    // white and the rest of their cells dark.
    bool shows (const lv2uihost::screenshot& shot, int column, int row, const std::string& text) const;
    // What the label reads, for messages: the longest centred text whose every cell is a glyph.
    std::string read (const lv2uihost::screenshot& shot, int column, int row) const;

    static constexpr const char* labelglyphs = "0123456789kHzOffmsdB-";

private:
    // How well the cell at (left, top) shows glyph `glyph`, from 0 to 1.
    double match (const lv2uihost::screenshot& shot, int left, int top, int glyph) const;

    int stripwidth = 0;
    std::vector<unsigned char> strip; // 16 rows, 8 bits a pixel
};
