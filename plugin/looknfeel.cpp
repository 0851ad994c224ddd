/*
 * Measures and paints the popup menu. The constructor settles the font family and slanted style
 * once; each menu then asks for item sizes and is painted from the two colours, that font and the
 * scale. Measuring and painting read the same apostrophe mark and start from the same font, so a
 * change to a margin or font size in one usually needs its match in the other.
 */
#include "looknfeel.h"

#include <cmath>

namespace
{
    // False for an empty text, so callers can cut the first character of a plain one without
    // checking its length.
    bool isplain (const juce::String& text) { return text.startsWithChar ('\''); }
}

LookNFeel::LookNFeel()
{
    scale = 1.0f;
    // Fully transparent, as drawPopupMenuBackground() paints with backgroundcolour and does not
    // read this colour id.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0x00000000));
    fontname = choosefont (juce::Font::findAllTypefaceNames());
    if (fontname != "None")
        slantstyle = chooseslant (juce::Font::findAllTypefaceStyles (fontname));
}

LookNFeel::~LookNFeel() = default;

juce::String LookNFeel::choosefont (const juce::StringArray& installed)
{
    // The outer loop runs over the preferences, so their order decides: with Menlo and Consolas
    // both installed, Consolas wins.
    for (const auto& candidate :
         juce::StringArray::fromTokens ("Consolas|Noto Mono|DejaVu Sans Mono|Menlo|Andale Mono|SF Mono|Lucida Console|Liberation Mono", "|", ""))
        if (installed.contains (candidate))
            return candidate;
    return "None";
}

juce::String LookNFeel::chooseslant (const juce::StringArray& styles)
{
    juce::String found;
    for (const auto& style : styles)
    {
        const bool slant = style.containsIgnoreCase ("Italic") || style.containsIgnoreCase ("Oblique");
        // The shortest name wins, as extra words mean another weight or width: of "Light Italic"
        // (12 characters) and "Italic" (6), "Italic" is taken. On equal lengths the first one
        // stays.
        if (slant && ! style.containsIgnoreCase ("Bold") && (found.isEmpty() || style.length() < found.length()))
            found = style;
    }
    return found;
}

juce::Font LookNFeel::slanted (const juce::Font& font) const
{
    // JUCE's italic flag asks the family for a style named "Italic" and falls back to upright
    // when the family calls its slanted style something else.
    if (slantstyle.isNotEmpty())
        return juce::Font (fontname, slantstyle, font.getHeight());
    return font.italicised();
}

juce::Font LookNFeel::getPopupMenuFont()
{
    const float height = 18.0f * scale;
    if (fontname != "None")
        return juce::Font (fontname, "Regular", height);
    return juce::Font (height);
}

// Rounded down to whole pixels: a scale of 1.5 gives 1.
int LookNFeel::getPopupMenuBorderSize() { return (int) std::floor (scale); }

void LookNFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (foregroundcolour);
    g.fillRect (0, 0, width, height);
    g.setColour (backgroundcolour);
    g.fillRect (juce::Rectangle<float> (scale, scale, (float) width - 2.0f * scale, (float) height - 2.0f * scale));
}

void LookNFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = (int) (50.0f * scale);
        // A separator's whole area is filled when drawn, so this height is the thickness of the
        // line.
        idealHeight = (int) std::floor (scale);
        return;
    }

    auto font = getPopupMenuFont();
    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.3f)
        font.setHeight ((float) standardMenuItemHeight);

    const bool plain = isplain (text);
    const auto shown = (plain ? text.substring (1) : text).trim();
    const int pad = (int) std::floor ((double) font.getHeight() * 1.3);

    juce::StringArray lines;
    if (shown.isNotEmpty())
        lines.addTokens (shown, "\n", "");
    int widest = 0;
    for (const auto& line : lines)
        widest = std::max (widest, (int) std::ceil (font.getStringWidthFloat (line)));

    // At scale 1 with an 18 high font the pad is 23: a normal item is its text plus 23 wide, a
    // plain one its text plus 46 - 5 = 41.
    idealWidth = plain ? (int) ((float) widest + 2.0f * (float) pad - 5.0f * scale) : widest + pad;
    // One line at 18 gives floor (23.4) = 23; an empty text has no lines and still gets floor
    // (5.4) = 5.
    idealHeight = (int) std::floor (((double) lines.size() + 0.3) * (double) font.getHeight());
}

void LookNFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted,
                                   bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                                   const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        g.setColour (foregroundcolour);
        g.fillRect (area);
        return;
    }

    g.setColour (foregroundcolour);
    // Highlighting swaps the two colours, so the bar must be filled before the colour changes for
    // the text.
    if (isActive && isHighlighted)
    {
        g.fillRect (area);
        g.setColour (backgroundcolour);
    }
    // Overrides both colours, and the tick, arrow and shortcut follow it, as no later line sets a
    // colour.
    if (textColour != nullptr)
        g.setColour (*textColour);

    const bool plain = isplain (text);
    const int h = area.getHeight();
    // A normal item keeps a square column, as wide as the row is high, for its tick or icon.
    const int gutter = std::min (plain ? (int) (5.0f * scale) : h, area.getWidth());
    auto textarea = area.withTrimmedLeft (gutter);

    auto font = getPopupMenuFont();
    if (plain && ! isActive)
        font = slanted (font);
    // A row 23 high allows 23 / 1.45 = 15.86, so an 18 high font shrinks to that.
    if (font.getHeight() > (float) h / 1.45f)
        font.setHeight ((float) h / 1.45f);
    g.setFont (font);

    const juce::Rectangle<float> tick ((float) area.getX() + (float) gutter / 2.0f - (float) h / 2.0f, (float) area.getY(), (float) h, (float) h);
    if (icon != nullptr)
    {
        icon->drawWithin (g, tick.reduced (2.0f), juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        g.fillEllipse (tick.reduced (0.3f * (float) h));
    }

    if (hasSubMenu)
    {
        // In a row 20 high the arrow is 7 high and 4.9 wide, centred 10 in from the right edge.
        const float a = 0.35f * (float) h;
        const float x0 = (float) area.getRight() - 0.5f * (float) h;
        const float yc = (float) (area.getY() + h / 2);
        juce::Path arrow;
        arrow.addTriangle (x0 - 0.35f * a, yc - 0.5f * a, x0 + 0.35f * a, yc, x0 - 0.35f * a, yc + 0.5f * a);
        g.fillPath (arrow);
    }

    g.drawFittedText (plain ? text.substring (1) : text, textarea, juce::Justification::centredLeft, 1, 0.0f);

    if (shortcutKeyText.isNotEmpty())
    {
        auto small = font;
        small.setHeight (font.getHeight() * 0.75f);
        small.setHorizontalScale (0.95f);
        g.setFont (small);
        g.drawText (shortcutKeyText, textarea, juce::Justification::centredRight, true);
    }
}
