// The framework's arithmetic: scale ladder, font layout, menu metrics, line breaking, UTF-8.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "framework/dovetail_gui.h"
#include "framework/dovetail_utf8.h"
#include "plugin/looknfeel.h"

namespace
{
    // Each entry is a physical step divided by the rendering scale, so 1, 1.5, 2, 2.5, 3 and 4
    // become 0.5 to 2. At 2.0 the interface takes 644 x 858 and fits into 1440 x 875; the next
    // entry, 2.5, would need a height of 1072.5, so the ladder ends before it.
    TEST (ScaleLadder, RetinaLaptop)
    {
        // Rendering scale 2, user area 1440 x 875, interface 322 x (408 + 21), step 0.5.
        const auto scales = dovetail_gui::scale_ladder (2.0f, 1440.0f, 875.0f, 322, 429, 0.5f);
        EXPECT_EQ (scales, (std::vector<float> { 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f }));
        // The result is an index into the ladder, not a scale: 1.0 sits at position 2.
        EXPECT_EQ (dovetail_gui::nearest_scale (scales, 1.0), 2u);
        // 1.125 is exactly halfway between 1.0 and 1.25, and all three have exact binary values,
        // so this is a true tie and not a matter of rounding.
        EXPECT_EQ (dovetail_gui::nearest_scale (scales, 1.125), 3u) << "equal distance: the later entry";
        // A request far above the ladder ends at its last entry.
        EXPECT_EQ (dovetail_gui::nearest_scale (scales, 99.0), 5u);
    }

    // The huge user area takes size out of play, so only the count of increments can end the
    // ladder; the small areas further down test the opposite limit.
    TEST (ScaleLadder, StepsAndLimits)
    {
        // At rendering scale 1 the physical ladder is 1, 1.5, 2, 2.5, 3, 4, 5, 6, 7, 8.5, 10, ...
        const auto scales = dovetail_gui::scale_ladder (1.0f, 1.0e9f, 1.0e9f, 322, 429, 0.5f);
        // Seventeen is the starting entry plus sixteen increments. The check is fatal because the
        // comparison below takes an iterator eleven entries in.
        ASSERT_EQ (scales.size(), 17u) << "the ladder stops after its sixteenth increment";
        // Increments grow with the scale: 0.5 up to 3, then 1 up to 7, then 1.5. These are all
        // multiples of 0.5, so the floats can be compared exactly.
        const std::vector<float> start { 1, 1.5f, 2, 2.5f, 3, 4, 5, 6, 7, 8.5f, 10 };
        EXPECT_EQ (std::vector<float> (scales.begin(), scales.begin() + 11), start);
        // When not even the first entry fits, 322 against 300, the ladder comes back empty instead
        // of falling back to 1, so a caller has to expect a vector without entries.
        EXPECT_TRUE (dovetail_gui::scale_ladder (1.0f, 300.0f, 300.0f, 322, 429, 0.5f).empty());
        // Strict comparison: exactly the interface's size does not fit.
        EXPECT_EQ (dovetail_gui::scale_ladder (1.0f, 322.0f, 1000.0f, 322, 429, 0.5f).size(), 0u);
    }

    // GoogleTest builds a new fixture for each test, so a font changed in one cannot affect the
    // next. The size is that of the interface in the ladder tests, and the expected positions
    // depend on it.
    struct fontfixture : ::testing::Test
    {
        cool_font font;
        void SetUp() override
        {
            font.width = 322;
            font.height = 429;
            // The banner takes 21 of the 429 units of height, about 0.049 as a fraction.
            font.banner_offset = 21.0f / 429.0f;
        }
        // Collects the cells in the order layout hands them to its callback. Line feeds produce no
        // cell, so an index here counts drawn characters and not positions in the text.
        std::vector<cool_font::cell> cells (const juce::String& text)
        {
            std::vector<cool_font::cell> out;
            font.layout (text, [&] (const cool_font::cell& c) { out.push_back (c); });
            return out;
        }
    };

    TEST_F (fontfixture, LineCountingAndWrapping)
    {
        // (38 + 2) * 8 is 320 and still within 322, while (39 + 2) * 8 is 328. The lengths 39 and
        // 41 lie on either side of the resulting 40-character line.
        EXPECT_EQ (font.count_lines (juce::String::repeatedString ("x", 39)), 1);
        EXPECT_EQ (font.count_lines (juce::String::repeatedString ("x", 41)), 2) << "(39 + 2) * 8 > 322 ends the line at 40";
        EXPECT_EQ (font.count_lines ("A\nB"), 2);
        EXPECT_EQ (font.count_lines ("A\n"), 2) << "a trailing line feed leaves an empty last line";
        // The count is the number of line feeds plus one, even when every line is empty.
        EXPECT_EQ (font.count_lines ("\n\n"), 3);
        EXPECT_TRUE (cells ("\n\n").empty());

        const auto two = cells ("A\nB");
        ASSERT_EQ (two.size(), 2u);
        // The second component of pos grows downward, so the upper line has the smaller value.
        EXPECT_LT (two[0].pos[1], two[1].pos[1]) << "A above B";
        // Text is anchored at the bottom: the last line ends at 0.99 * (1 - 21 / 429), about
        // 0.9415, and earlier lines are stacked above it.
        EXPECT_FLOAT_EQ (two[1].pos[1] + two[1].pos[3], 0.99f * (1.0f - font.banner_offset)) << "B's cell bottom";
        EXPECT_FLOAT_EQ (two[0].pos[0], 0.01f);

        const auto wrapped = cells (juce::String::repeatedString ("x", 41));
        EXPECT_FLOAT_EQ (wrapped[40].pos[0], 0.01f) << "the 41st character starts the next line";
    }

    // The atlas is a grid of 16 x 16 cells indexed by byte value: 'A' is 0x41, so column 1 and row
    // 4.
    TEST_F (fontfixture, AtlasCells)
    {
        const auto a = cells ("A")[0];
        EXPECT_NEAR (a.texpos[0], 1.0f / 16, 1e-4f);
        EXPECT_NEAR (a.texpos[1], 4.0f / 16, 1e-4f);
        // 0xC3 (the first byte of a two-byte UTF-8 character) is column 3, row 12 once the texture wraps.
        const auto utf8 = cells (juce::String::fromUTF8 ("\xc3\xa9"));
        // One character of two bytes yields two cells, because layout works byte by byte and does
        // not decode UTF-8.
        ASSERT_EQ (utf8.size(), 2u);
        // Only the fraction counts once the texture repeats: -0.25 and 1.75 both become 0.75,
        // which is row 12. Comparing the raw coordinates would tie the test to one way of
        // computing them.
        const float u = utf8[0].texpos[0] - std::floor (utf8[0].texpos[0]);
        const float v = utf8[0].texpos[1] - std::floor (utf8[0].texpos[1]);
        EXPECT_NEAR (u, 3.0f / 16, 1e-4f);
        EXPECT_NEAR (v, 12.0f / 16, 1e-4f);
    }

    // The border is the scale rounded down, so 1.5 still gives 1, while separator width and font
    // height grow in proportion: 50 * 1.5 = 75 and 18 * 1.5 = 27.
    TEST (MenuLook, MetricsFollowTheScale)
    {
        LookNFeel look;
        struct
        {
            float scale;
            int border;
            int separatorwidth;
            float fontheight;
        } cases[] = {
            { 1.0f, 1, 50, 18.0f },
            { 1.5f, 1, 75, 27.0f },
            { 2.0f, 2, 100, 36.0f },
        };
        for (const auto& c : cases)
        {
            look.scale = c.scale;
            EXPECT_EQ (look.getPopupMenuBorderSize(), c.border);
            int w = 0, h = 0;
            look.getIdealPopupMenuItemSize ({}, true, 0, w, h);
            EXPECT_EQ (w, c.separatorwidth);
            EXPECT_EQ (h, (int) std::floor (c.scale));
            EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), c.fontheight);

            // A plain item drops its apostrophe and takes 2 * pad - 5s of margins.
            const auto font = look.getPopupMenuFont();
            // At scale 1 this is floor (18 * 1.3) = 23, at 1.5 it is 35 and at 2 it is 46.
            const int pad = (int) std::floor (font.getHeight() * 1.3);
            look.getIdealPopupMenuItemSize ("'Copy preset", false, 0, w, h);
            // The fraction is dropped after the whole sum, not per term. At scale 1.5 the margins
            // are 2 * 35 - 7.5 = 62.5, so the item is 62 wider than its rounded-up text.
            EXPECT_EQ (w, (int) ((float) std::ceil (font.getStringWidthFloat ("Copy preset")) + 2.0f * (float) pad - 5.0f * c.scale));
            EXPECT_EQ (h, (int) std::floor (1.3 * font.getHeight()));
            look.getIdealPopupMenuItemSize ("Copy preset", false, 0, w, h);
            // Without the apostrophe the same words get a single pad: 23 at scale 1, where the
            // plain item gets 2 * 23 - 5 = 41.
            EXPECT_EQ (w, (int) std::ceil (font.getStringWidthFloat ("Copy preset")) + pad);
        }
    }

    // The choice follows the menu's own preference and not the order of the installed list: DejaVu
    // Sans Mono wins although it comes second. "None" is an ordinary string that callers must
    // compare against.
    TEST (MenuLook, FontChoice)
    {
        EXPECT_EQ (LookNFeel::choosefont ({ "Liberation Mono", "DejaVu Sans Mono" }), "DejaVu Sans Mono");
        EXPECT_EQ (LookNFeel::choosefont ({ "dejavu sans mono", "Arial" }), "None") << "exact, case-sensitive";
    }

    TEST (MenuLook, SlantedStyleWhateverItsName)
    {
        // A slant that carries a weight never wins, even when it is listed first, and a family
        // with only a bold slant gives an empty string.
        const std::pair<juce::StringArray, const char*> cases[] = {
            { { "Book", "Bold", "Oblique", "Bold Oblique" }, "Oblique" }, // DejaVu Sans Mono
            { { "Regular", "Bold Italic", "Italic", "Bold" }, "Italic" }, // Liberation Mono, Noto Mono
            { { "Regular", "Light Italic", "Italic" }, "Italic" },        // the plain slant before a weight's
            { { "Regular", "Bold", "Bold Italic" }, "" },                 // no upright slant at all
            { { "Regular" }, "" },
        };
        for (const auto& [styles, expected] : cases)
            EXPECT_EQ (LookNFeel::chooseslant (styles), expected) << styles.joinIntoString (", ");
    }

    // A disabled plain item, such as a knob's description, is drawn in the family's slanted
    // face: its pixels differ from the same item enabled, which is drawn upright.
    TEST (MenuLook, DisabledPlainItemIsSlanted)
    {
        LookNFeel look;
        // Without one of these families there is no slanted face to compare, so the test is
        // skipped and does not fail on such a machine.
        if (look.fontname == "None")
            GTEST_SKIP() << "none of the menu's monospace families is installed";
        ASSERT_TRUE (look.slantstyle.isNotEmpty()) << look.fontname << " has no slanted style";
        const auto font = look.slanted (look.getPopupMenuFont());
        // Asks the typeface that was really resolved, since a font can be given a style name that
        // its family does not have and then be drawn with another face.
        EXPECT_EQ (font.getTypefacePtr()->getStyle(), look.slantstyle);
        EXPECT_EQ (font.getTypefacePtr()->getName(), look.fontname);

        // Each call paints into a new, cleared image, and only the active flag varies, so a
        // difference in pixels can come from nothing else.
        auto draw = [&look] (bool active) {
            juce::Image image (juce::Image::RGB, 200, 24, true);
            juce::Graphics g (image);
            look.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, active, false, false, false, "'Illustrated", {}, nullptr, nullptr);
            return image;
        };
        const auto upright = draw (true), slanted = draw (false);
        int differing = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 200; ++x)
                differing += upright.getPixelAt (x, y) != slanted.getPixelAt (x, y) ? 1 : 0;
        // More than 50 of the 4800 pixels must differ, so a few stray ones are not enough.
        EXPECT_GT (differing, 50) << look.fontname << " " << look.slantstyle;
    }

    TEST (MenuLook, LineBreaks)
    {
        LookNFeel look;
        // Measured at the initial scale, where the limit is 150. The font has to be fetched again
        // once the scale changes, as the loop for scale 2 does.
        const auto font = look.getPopupMenuFont();
        EXPECT_EQ (look.add_line_breaks ("short text here"), "short text here");
        EXPECT_EQ (look.add_line_breaks ("  leading spaces"), "leading spaces");

        const juce::String text = "The frequency of the sine oscillator that plays under the track, from twenty to a hundred hertz.";
        const auto wrapped = look.add_line_breaks (text);
        // The sentence has single spaces and no line feeds, so turning the breaks back into spaces
        // must restore it exactly; a lost or split word would show.
        EXPECT_EQ (wrapped.replaceCharacter ('\n', ' '), text) << "only spaces become line feeds";
        for (const auto& line : juce::StringArray::fromLines (wrapped))
            EXPECT_LT (font.getStringWidthFloat (line), 150.0f) << line;

        // Font and limit both follow the scale.
        look.scale = 2.0f;
        for (const auto& line : juce::StringArray::fromLines (look.add_line_breaks (text)))
            EXPECT_LT (look.getPopupMenuFont().getStringWidthFloat (line), 300.0f) << line;

        // A word wider than the limit stands alone; existing line feeds restart the count.
        look.scale = 1.0f;
        // Forty W's exceed the limit without offering a place to break, so the word stays whole
        // and pushes "a" and "b" onto lines of their own.
        const auto wide = look.add_line_breaks ("a " + juce::String::repeatedString ("W", 40) + " b");
        EXPECT_EQ (juce::StringArray::fromLines (wide).size(), 3);
        EXPECT_EQ (look.add_line_breaks ("one\ntwo three"), "one\ntwo three");
    }

    // Well-formed UTF-8 is what the Unicode standard's table allows, and no more: JUCE's own
    // check takes the overlong forms and surrogates, and a string holding them miscounts.
    TEST (Utf8, StrictCheckAndRepair)
    {
        struct sequence
        {
            const char* what;
            std::string bytes;
            bool valid;
        };
        // The valid rows sit on the edges of the permitted ranges and several invalid ones lie
        // just past them: F4 8F BF BF is the last valid sequence, F4 90 80 80 the first one beyond
        // it.
        const sequence cases[] = {
            { "ASCII", "abc", true },
            { "the smallest and largest two-byte forms", "\xc2\x80\xdf\xbf", true },
            { "three bytes around the surrogates", "\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf", true },
            { "four bytes up to U+10FFFF", "\xf0\x90\x80\x80\xf1\xa4\x80\xb8\xf4\x8f\xbf\xbf", true },
            { "overlong two-byte slash", "\xc0\xaf", false },
            { "overlong three-byte", "\xe0\x80\xaf", false },
            { "overlong four-byte", "\xf0\x80\xa4\xb8", false },
            { "a surrogate", "\xed\xa0\x80", false },
            { "past U+10FFFF", "\xf4\x90\x80\x80", false },
            { "a lead byte F5", "\xf5\x80\x80\x80", false },
            { "a lone continuation", "a\x80", false },
            { "cut short by the end", "a\xe2\x82", false },
            { "cut short by ASCII", "\xe2\x82z", false },
        };
        for (const auto& c : cases)
        {
            EXPECT_EQ (dovetail_is_valid_utf8 (c.bytes.data(), c.bytes.size()), c.valid) << c.what;
            // The malformed bytes go into the juce::String unchecked on purpose, to give the
            // repair something to do. c_str() ends at the first zero byte, so no row may contain
            // one.
            const auto repaired = dovetail_valid_utf8 (juce::String (juce::CharPointer_UTF8 (c.bytes.c_str())));
            const auto* raw = repaired.toRawUTF8();
            EXPECT_TRUE (dovetail_is_valid_utf8 (raw, std::strlen (raw))) << c.what;
            // strlen counts stored bytes, whereas JUCE adds up the sizes of the characters it
            // decodes; the two agree only when the content is well formed.
            EXPECT_EQ (std::strlen (raw), repaired.getNumBytesAsUTF8()) << c.what << ": the count matches the bytes";
            if (c.valid)
            {
                // Only valid input has its exact result fixed. For malformed input the checks
                // above ask for validity and leave open what replaces the bad bytes.
                EXPECT_EQ (std::string (raw), c.bytes) << c.what << ": left as it is";
            }
        }
    }
}
