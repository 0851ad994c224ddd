#pragma once

#include <vector>

// Drags on one pot: each step is the pointer's offset from the press, whether a fine modifier
// is held, and the parameter's value after it (clamped to 0..1 as the parameter keeps it).
// 0.005 a pixel, 0.0005 in fine mode; up and right raise; switching mode mid-drag carries on
// from the value reached; past either end the overshoot is taken back first, up to 0.1.
struct dragstep
{
    float dx, dy;
    bool fine;
    float expected;
};

struct dragcase
{
    const char* what;
    float from;
    std::vector<dragstep> steps;
};

inline const std::vector<dragcase>& dragcases()
{
    static const std::vector<dragcase> cases {
        { "200 px up covers the range", 0.0f, { { 0, -100, false, 0.5f }, { 0, -200, false, 1.0f } } },
        // The first pixel still counts as normal: fine mode starts at the first drag event.
        { "fine: 2000 px", 0.0f, { { 0, -1, true, 0.005f }, { 0, -1001, true, 0.505f }, { 0, -2000, true, 1.0f } } },
        { "right raises, down and left lower", 0.5f, { { 50, 0, false, 0.75f }, { 0, 50, false, 0.25f }, { -20, 0, false, 0.4f } } },
        { "up-left diagonal changes nothing", 0.5f, { { -50, -50, false, 0.5f } } },
        { "offsets count in whole pixels", 0.3f, { { 0, -39.6f, false, 0.5f }, { 0.4f, -40.4f, false, 0.5f } } },
        { "fine mode switched in mid-drag keeps the value continuous",
          0.2f,
          { { 0, -100, false, 0.7f }, { 0, -100, true, 0.7f }, { 0, -200, true, 0.75f }, { 0, -200, false, 0.75f }, { 0, -300, false, 1.0f } } },
        { "overshoot: back down leaves 1 after 20 px",
          0.5f,
          { { 0, -140, false, 1.0f }, { 0, -120, false, 1.0f }, { 0, -119, false, 0.995f }, { 0, -100, false, 0.9f } } },
        { "less than 0.1 overshoot leaves 1 at once", 0.5f, { { 0, -110, false, 1.0f }, { 0, -99, false, 0.995f } } },
        { "overshoot below 0", 0.5f, { { 0, 150, false, 0.0f }, { 0, 130, false, 0.0f }, { 0, 120, false, 0.05f } } },
    };
    return cases;
}
