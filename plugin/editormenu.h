#pragma once

#include <vector>

#include <juce_core/juce_core.h>

// The right-click menu as data: what the window shows, in order.
struct menuentry
{
    enum class kind { item, separator, submenu };
    kind type = kind::item;
    int id = 0;
    juce::String text {};
    bool enabled = true;
    bool ticked = false;
    std::vector<menuentry> entries {}; // a submenu's own
};

// The result numbers the menu's items carry.
namespace menuitems
{
    constexpr int copy = 1;
    constexpr int paste = 2;
    constexpr int firstscale = 21;
    // Far past any list of scales a screen can offer.
    constexpr int firstpreset = 1001;
    constexpr int help = -1;
}
