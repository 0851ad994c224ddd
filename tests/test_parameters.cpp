/*
 * Checks how normalized parameter values become host text and how typed text becomes values again,
 * first by calling the conversion functions through tables of function pointers, then through the
 * parameters of a real processor. The later tests also hold the guide, the control and pot indexes
 * and the LV2 port units against the parameter table, whose row order is the control order. Index
 * types that must not mix are checked while compiling.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <type_traits>
#include <utility>

#include "plugin/parameters.h"
#include "tests/support/harness.h"
#include "tests/support/indexprint.h"

namespace
{
    struct totextcase
    {
        juce::String (*fn) (float, int);
        float v;
        const char* text;
    };

    TEST (ValueTexts, MatchTheTable)
    {
        // Frequency runs from 20 to 100 Hz on a logarithmic scale, so halfway is 20 * sqrt (5),
        // about 44.7, shown as 45hz. The threshold texts fit 40 * log10 (v) - 3: 0.5 gives -15.04
        // and 0.02 gives -70.96, while 0.0047 would give about -96.1 and reads off.
        const totextcase cases[] = {
            { tofreq, 0.0f, "20hz" },         { tofreq, 0.5f, "45hz" },           { tofreq, 0.58f, "51hz" },         { tofreq, 1.0f, "100hz" },
            { tothreshold, 0.0f, "off" },     { tothreshold, 0.02f, "-70.96db" }, { tothreshold, 0.5f, "-15.04db" }, { tothreshold, 1.0f, "-3.00db" },
            { tothreshold, 0.0047f, "off" },  { toattack, 0.0f, "50ms" },         { toattack, 0.17f, "94ms" },       { toattack, 1.0f, "500ms" },
            { torelease, 0.0f, "150ms" },     { torelease, 0.18f, "289ms" },      { torelease, 1.0f, "1500ms" },     { tocutoff, 0.0f, "100hz" },
            { tocutoff, 0.5f, "1414hz" },     { tocutoff, 0.99f, "18968hz" },     { tocutoff, 1.0f, "off" },         { tonormalized, 1.0f, "1.000" },
            { tonormalized, 0.18f, "0.180" }, { tonormalized, 0.0f, "0.000" },
        };
        // The 3 does not shorten the text: -70.96db is expected whole.
        for (const auto& c : cases)
            EXPECT_EQ (c.fn (c.v, 3), juce::String (c.text)) << "value " << c.v;
        EXPECT_EQ (tobool (true, 0), "on");
        EXPECT_EQ (tobool (false, 0), "off");
    }

    struct fromtextcase
    {
        float (*fn) (const juce::String&);
        const char* text;
        float expected;
        // A tolerance of 0 asks for the exact value, as with limits and plain fractions.
        float tolerance;
    };

    TEST (TypedText, MatchesTheRules)
    {
        // The scales run backwards: 1.30103 is log10 of 20 and 0.69897 the distance from there to
        // log10 of 100, so 75 Hz becomes 0.574 / 0.699, about 0.82. For the cutoff, 2.0 is log10
        // of 100 and 2.30103 the distance to log10 of 20000.
        const auto freqof = [] (double hz) { return (float) ((std::log10 (hz) - 1.30103) / 0.69896996); };
        const auto cutoffof = [] (double hz) { return (float) ((std::log10 (hz) - 2.0) / 2.30103); };
        // A bare number from 0 to 1 is taken as the normalized value, a larger one as the
        // parameter's unit, then limited to the range: frequency "1" is the top, but "2" is 2 Hz
        // and so the bottom. The cutoff also reads a small bare number as kilohertz, so "2" means
        // 2000 Hz while "500" means 500 Hz. Text without a number gives 0, except "off" for the
        // cutoff, which is the top.
        const fromtextcase cases[] = {
            { fromfreq, "1", 1.0f, 0 },
            { fromfreq, "2", 0.0f, 0 },
            { fromfreq, "75hz", freqof (75), 1e-6f },
            { fromfreq, "0.3", 0.3f, 1e-7f },
            { fromfreq, "hello", 0.0f, 0 },
            { fromfreq, "500", 1.0f, 0 },
            { fromthreshold, "-3", 1.0f, 1e-4f },
            { fromthreshold, "-3db", 1.0f, 1e-4f },
            { fromthreshold, "-120", 0.0f, 0 },
            { fromthreshold, "off", 0.0f, 0 },
            { fromthreshold, "0.25", 0.25f, 0 },
            { fromthreshold, "7", 1.0f, 0 },
            { fromthreshold, "-15.04db", 0.5f, 1e-4f },
            { fromcutoff, "2k", cutoffof (2000), 1e-6f },
            { fromcutoff, "2khz", cutoffof (2000), 1e-6f },
            { fromcutoff, "2", cutoffof (2000), 1e-6f },
            { fromcutoff, "500", cutoffof (500), 1e-6f },
            { fromcutoff, "0.3", 0.3f, 1e-7f },
            { fromcutoff, "50hz", 0.0f, 0 },
            { fromcutoff, "off", 1.0f, 0 },
            { fromcutoff, "", 0.0f, 0 },
            { fromattack, "1500", 1.0f, 0 },
            { fromattack, "94", 0.1716f, 1e-4f },
            { fromattack, "0.5", 0.5f, 0 },
            { fromrelease, "289", 0.18f, 1e-3f },
            { fromrelease, "100", 0.0f, 0 },
            { fromnormalized, "0.25", 0.25f, 0 },
            { fromnormalized, "3", 1.0f, 0 },
            { fromnormalized, "-1", 0.0f, 0 },
            { fromnormalized, "abc", 0.0f, 0 },
        };
        for (const auto& c : cases)
            EXPECT_NEAR (c.fn (c.text), c.expected, c.tolerance) << "text \"" << c.text << "\"";
    }

    TEST (TypedText, NotANumberNeverBecomesAValue)
    {
        // Comparisons with NaN are false, so it can slip through a clamp built of them; hence the
        // separate finite check. One loop covers the six functions because they share a signature.
        for (auto fn : { fromfreq, fromthreshold, fromattack, fromrelease, fromcutoff, fromnormalized })
            for (const char* text : { "nan", "NaN", "-nan", "inf", "-inf", "infinity" })
            {
                const float v = fn (text);
                EXPECT_TRUE (std::isfinite (v)) << text;
                EXPECT_GE (v, 0.0f) << text;
                EXPECT_LE (v, 1.0f) << text;
            }
    }

    TEST (TypedText, MonitorSwitch)
    {
        // Even "no" and empty text switch it on; of the texts tried here, only the three below
        // switch it off.
        for (const char* on : { "on", "1", "yes", "no", "" })
            EXPECT_TRUE (frombool (on)) << on;
        for (const char* off : { "off", "0", "false" })
            EXPECT_FALSE (frombool (off)) << off;
    }

    TEST (ParameterSet, IdsNamesOrderDefaultsAndTexts)
    {
        OkavelAudioProcessor p;
        const auto& all = p.getParameters();
        ASSERT_EQ (all.size(), 8);

        struct expected
        {
            const char* id;
            const char* name;
            float def;
            const char* text;
        };
        // Written out here rather than read from the parameter table, so a changed id, name, order
        // or default there fails this test. The texts are those of a new processor, still at its
        // defaults.
        const expected table[] = {
            { "freq", "Frequency", 0.58f, "51hz" },
            { "threshold", "Threshold", 0.02f, "-70.96db" },
            { "attack", "Attack", 0.17f, "94ms" },
            { "release", "Release", 0.18f, "289ms" },
            { "lowpass", "Sidechain lowpass", 0.0f, "100hz" },
            { "monitor", "Monitor sidechain", 0.0f, "off" },
            { "dry", "Dry", 1.0f, "1.000" },
            { "wet", "Wet", 0.18f, "0.180" },
        };
        for (int i = 0; i < 8; ++i)
        {
            auto* param = dynamic_cast<juce::RangedAudioParameter*> (all[i]);
            ASSERT_NE (param, nullptr);
            EXPECT_EQ (param->getParameterID(), table[i].id);
            EXPECT_EQ (param->getVersionHint(), 1);
            EXPECT_EQ (param->getName (100), table[i].name);
            EXPECT_FLOAT_EQ (param->getDefaultValue(), table[i].def);
            EXPECT_EQ (param->getCurrentValueAsText(), table[i].text);
            EXPECT_EQ (param->getLabel(), "");
            EXPECT_TRUE (param->isAutomatable());
            EXPECT_FALSE (param->isMetaParameter());
        }

        // Typed text reaches the parameter through its own text function.
        auto* lowpass = p.parameters().getParameter ("lowpass");
        // "2k" becomes a normalized value of about 0.565, and the text made from that must come
        // back as 2000hz.
        lowpass->setValueNotifyingHost (lowpass->getValueForText ("2k"));
        EXPECT_EQ (lowpass->getCurrentValueAsText(), "2000hz");
        auto* freq = p.parameters().getParameter ("freq");
        freq->setValueNotifyingHost (freq->getValueForText ("nan"));
        EXPECT_TRUE (std::isfinite (freq->getValue()));
    }

    // The user guide's parameter table is the parameter table: every parameter in host order,
    // with the host texts at both ends of its range and at its default.
    TEST (ParameterSet, GuideTableIsTheParameterTable)
    {
        const auto readme = juce::File (OKAVEL_SOURCE_DIR).getChildFile ("docs/guide.md").loadFileAsString();
        const auto start = readme.indexOf ("| ID | name | range | default |");
        ASSERT_GE (start, 0) << "the guide has no parameter table";
        auto lines = juce::StringArray::fromLines (readme.substring (start));
        OkavelAudioProcessor p;
        const auto& all = p.getParameters();
        ASSERT_EQ (all.size(), (int) parametertable.size());
        for (int i = 0; i < all.size(); ++i)
        {
            const auto& row = parametertable[(size_t) i];
            auto* param = all[i];
            const auto expected = juce::String ("| ") + row.id + " | " + row.name + " | " + param->getText (0.0f, 100) + " … "
                                  + param->getText (1.0f, 100) + " | " + param->getText (row.defaultvalue, 100) + " |";
            // The table's header and the rule under it take the first two lines, so row i is at i
            // + 2.
            EXPECT_EQ (lines[i + 2], expected) << "guide line for " << row.id;
        }
        // If the guide ends with the table, this index is past the last line; juce then returns an
        // empty string, and the check holds.
        EXPECT_FALSE (lines[all.size() + 2].startsWith ("|")) << "a guide row without a parameter";
    }

    // A control index where a pot index is wanted, or the other way round, does not build.
    static_assert (! std::is_convertible_v<controlindex, potindex> && ! std::is_convertible_v<potindex, controlindex>);
    // A plain int does not convert either, so an index has to be built explicitly, as in
    // controlindex { c }.
    static_assert (! std::is_convertible_v<int, potindex> && ! std::is_convertible_v<int, controlindex>);
    static_assert (std::is_invocable_v<decltype (potfacts), potindex> && ! std::is_invocable_v<decltype (potfacts), controlindex>);
    static_assert (std::is_invocable_v<decltype (potof), controlindex> && ! std::is_invocable_v<decltype (potof), potindex>);
    static_assert (std::is_invocable_v<decltype (controlof), potindex> && ! std::is_invocable_v<decltype (controlof), controlindex>);

    // Each control's pot and back: the switch, sixth in the hosts' order, has none, so the
    // pots after it sit one place earlier in a program than in the table.
    TEST (ParameterSet, PotAndControlIndexesMapBothWays)
    {
        const std::pair<const char*, potindex> cases[] = {
            { "freq", potfreq },       { "threshold", potthreshold }, { "attack", potattack }, { "release", potrelease },
            { "lowpass", potlowpass }, { "monitor", notapot },        { "dry", potdry },       { "wet", potwet },
        };
        // The loop below indexes the cases by control number, so there must be exactly one for
        // each control.
        ASSERT_EQ (std::size (cases), (size_t) parametercount);
        for (int c = 0; c < parametercount; ++c)
        {
            const controlindex control { c };
            const auto& [id, pot] = cases[c];
            EXPECT_STREQ (controlfacts (control).id, id);
            EXPECT_EQ (controlofid (id), control) << id;
            EXPECT_EQ (potof (control), pot) << id;
            // The switch shares notapot with no other row and has no pot facts to compare, so its
            // way back is checked after the loop.
            if (pot != notapot)
            {
                EXPECT_EQ (controlof (pot), control) << id;
                EXPECT_STREQ (potfacts (pot).id, id);
            }
        }
        EXPECT_EQ (monitorcontrol, controlindex { 5 });
        EXPECT_EQ (controlof (notapot), monitorcontrol) << "the switch is the one row without a pot";
        EXPECT_EQ (controlofid ("nothing"), notacontrol);
    }
}

namespace
{
    // LV2 hosts set parameters on control ports in the parameters' own units: a port value and
    // the same number typed as host text give the same value; values survive the trip to the
    // port and back; the switch is a plain toggle.
    TEST (ParameterSet, PortUnitsAgreeWithTheTexts)
    {
        struct portcase
        {
            const char* id;
            float port;
            const char* text;
        };
        const portcase cases[] = {
            { "freq", 45.0f, "45hz" },        { "freq", 20.0f, "20hz" },      { "freq", 100.0f, "100hz" },   { "threshold", -30.0f, "-30db" },
            { "threshold", -3.0f, "-3db" },   { "threshold", -96.0f, "off" }, { "attack", 120.0f, "120ms" }, { "release", 600.0f, "600ms" },
            { "lowpass", 2000.0f, "2000hz" }, { "lowpass", 20000.0f, "off" }, { "dry", 0.5f, "0.5" },        { "wet", 0.25f, "0.25" },
        };
        OkavelAudioProcessor p;
        for (const auto& c : cases)
        {
            auto* param = p.parameters().getParameter (c.id);
            // The units are a second interface on the same parameter object, reached by a cast
            // that gives null where it is absent, as the switch must show below.
            const auto* units = dynamic_cast<const juce::LV2ControlPortUnits*> (param);
            ASSERT_NE (units, nullptr) << c.id;
            // Compared exactly: 45 on the port and "45hz" as text must give the same float, not
            // just a close one.
            EXPECT_EQ (units->fromPortValue (c.port), param->getValueForText (c.text)) << c.id << " at " << c.port;
        }

        for (const auto& row : parametertable)
        {
            auto* param = p.parameters().getParameter (row.id);
            const auto* units = dynamic_cast<const juce::LV2ControlPortUnits*> (param);
            if (row.isswitch())
            {
                EXPECT_EQ (units, nullptr) << row.id << " is a toggle, not a unit";
                continue;
            }
            ASSERT_NE (units, nullptr) << row.id;
            EXPECT_TRUE (juce::String (units->getPortUnitUri()).startsWith ("http://lv2plug.in/ns/extensions/units#")) << row.id;
            // The ends of the range are the ends of the parameter, shown without rounding dust,
            // and every port value lies within them.
            const auto range = units->getPortRange();
            EXPECT_EQ (range.getStart(), std::round (range.getStart())) << row.id;
            EXPECT_EQ (range.getEnd(), std::round (range.getEnd())) << row.id;
            for (float v : { 0.0f, 1.0f })
            {
                const float port = units->toPortValue (v);
                // Rounding in the conversion could put an end value a hair outside the range,
                // which the tolerance of the next check would let pass.
                EXPECT_TRUE (port >= range.getStart() && port <= range.getEnd()) << row.id << " at " << v << ": " << port;
                // The tolerance grows with the value: 0.001 for ports up to 1, but 20 at a port
                // value of 20000.
                EXPECT_NEAR (port, v == 0.0f ? range.getStart() : range.getEnd(), 1e-3f * std::max (1.0f, std::abs (port))) << row.id;
            }
            for (int i = 0; i <= 64; ++i)
            {
                const float v = (float) i / 64.0f;
                // The 65 points are exact in binary, so an error measured here comes from the two
                // conversions and not from the starting value.
                EXPECT_NEAR (units->fromPortValue (units->toPortValue (v)), v, 2e-6f) << row.id << " at " << v;
            }
            // Whatever a host writes to the port must end between 0 and 1: NaN and values far
            // below the range give 0, values far above it give 1.
            EXPECT_EQ (units->fromPortValue (std::numeric_limits<float>::quiet_NaN()), 0.0f) << row.id;
            EXPECT_EQ (units->fromPortValue (-1.0e9f), 0.0f) << row.id;
            EXPECT_EQ (units->fromPortValue (1.0e9f), 1.0f) << row.id;
        }
    }
}
