#pragma once

#include "plugin/editormodel.h"

// Interface points at the edges of the editor's regions and what lies there, in the artwork's
// own figures (disc radius 29 around the grid's centres, the title panel and its emblem) rather
// than the layout table's, so that a wrong table fails them.
struct hitcase
{
    float x, y;
    int target;
};

inline constexpr hitcase edgehitcases[] = {
    { 37, 46, 0 },    { 37 + 29, 46, 0 },  { 37 + 29.1f, 46, -1 }, { 37 + 20, 46 + 21, 0 }, { 37 + 21, 46 + 21, -1 }, { 285, 146 - 29, 5 },
    { 285, 346, 7 },  { 134, 144, -2 },    { 209, 242, -2 },       { 133.9f, 144, -1 },     { 209, 242.1f, -1 },      { 135, 195, -3 },
    { 181, 241, -3 }, { 181.1f, 241, -2 }, { 160, 194.9f, -2 },    { 160, 100, -1 },
};
