#pragma once

#include "../framework/dovetail_look_n_feel.h"

// Okavel's menu: black inside a thin white frame, white monospace text, a white bar for
// the highlighted item, all sized by the interface scale. Texts starting with an
// apostrophe are "plain" items: drawn without it and with a narrow margin.
class LookNFeel : public dovetail_look_n_feel
{
public:
    LookNFeel();
    ~LookNFeel() override;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                            bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth,
                                    int& idealHeight) override;
    int getPopupMenuBorderSize() override;

    // The first of the preferred monospace families that is installed, or "None".
    static juce::String choosefont (const juce::StringArray& installed);
    // The family's slanted style at regular weight, whatever the family calls it ("Italic",
    // "Oblique"), or empty when it has none.
    static juce::String chooseslant (const juce::StringArray& styles);
    // The font for disabled plain items.
    juce::Font slanted (const juce::Font& font) const;

    juce::Colour backgroundcolour { 0xff000000 };
    juce::Colour foregroundcolour { 0xffffffff };
    juce::String fontname;
    juce::String slantstyle;
};
