// The LV2 editor and the host's control ports, in a host of the tests' own (lv2uihost) with
// a real X server: the host's value is the truth for a port until the plug-in itself
// changes that parameter. What the host sets, run or not, reaches the processor and the
// editor and is never written back; what the plug-in changes (a gesture, a program's glide)
// is; opening and closing the editor writes nothing.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "editorlabels.h"
#include "lv2uihost.h"
#include "plugin/parametercurves.h"

namespace
{
    // Where the controls sit in the editor's grid (plugin/parameters.h: column, row).
    struct control
    {
        const char* symbol;
        int column, row;
    };
    constexpr control frequency { "freq", 0, 0 }, attack { "attack", 0, 2 }, wet { "wet", 1, 3 };

    // The processor's live values, from its saved state: the current program's (line 2 gives
    // its index; after the first three lines each program is a name and seven values, in pot
    // order: Frequency, Threshold, Attack, Release, Lowpass, Dry, Wet).
    std::array<float, 7> processorvalues (const std::string& state)
    {
        std::vector<std::string> lines;
        std::istringstream in (state);
        for (std::string line; std::getline (in, line);)
            lines.push_back (line);
        std::array<float, 7> values {};
        if (lines.size() < 3)
            return values;
        const auto first = 3 + (size_t) std::stoi (lines[1]) * 8 + 1;
        for (size_t k = 0; k < values.size() && first + k < lines.size(); ++k)
            values[k] = std::stof (lines[first + k]);
        return values;
    }
    constexpr size_t potfreq = 0, potattack = 2;

    // The label the editor draws on Frequency for a port value in hertz.
    std::string frequencylabel (float porthz)
    {
        return std::to_string ((long long) std::round (curves::frequencyhz ((float) portcurves::frequencyfromhz (porthz)))) + "Hz";
    }

    // The plug-in and its editor in the host, the plug-in running or not.
    class editorhost : public ::testing::Test
    {
    protected:
        editorhost() : host (OKAVEL_LV2_BUNDLE, { OKAVEL_LV2_PRESETS }, OKAVEL_LV2URI), labels (OKAVEL_SOURCE_DIR "/resources/txt.png") {}

        virtual bool running() const = 0;

        void SetUp() override
        {
            if (running())
                host.startrunning();
        }

        // Waits for the editor to show `text` on the control.
        void expectlabel (const control& c, const std::string& text)
        {
            lv2uihost::screenshot shot;
            const bool shown = host.waitfor ([&] {
                shot = host.capture();
                return labels.shows (shot, c.column, c.row, text);
            });
            EXPECT_TRUE (shown) << c.symbol << " shows " << labels.read (shot, c.column, c.row) << ", not " << text;
        }

        // A change the plug-in makes itself, which the editor reports: a drag on Wet. Once
        // its write has arrived the editor has had its turn to write anything else.
        void makeareportedchange()
        {
            const auto before = host.writesto (wet.symbol).size();
            host.drag (37 + 248 * wet.column, 46 + 100 * wet.row, 0, -20);
            EXPECT_TRUE (host.waitfor ([&] { return host.writesto (wet.symbol).size() > before; })) << "the drag on Wet was not written";
        }

        void expectonlywetwritten()
        {
            for (const auto& w : host.writes())
                EXPECT_STREQ (w.symbol.c_str(), wet.symbol) << "the editor wrote " << w.value << " to " << w.symbol;
        }

        // Waits until the processor's value of a pot is the port value.
        void expectprocessor (size_t pot, double (*toport) (float), float portvalue)
        {
            double seen = 0.0;
            EXPECT_TRUE (host.waitfor ([&] {
                seen = toport (processorvalues (host.savedstate())[pot]);
                return std::abs (seen - portvalue) <= 1e-3 * std::abs (portvalue);
            })) << "the processor has "
                << seen << " for the port's " << portvalue;
        }

        lv2uihost host;
        editorlabels labels;
    };

    class editorports : public editorhost, public ::testing::WithParamInterface<bool>
    {
    protected:
        bool running() const override { return GetParam(); }
    };

    class editorportsrunning : public editorhost
    {
    protected:
        bool running() const override { return true; }
    };

    std::string runningname (const ::testing::TestParamInfo<bool>& info) { return info.param ? "running" : "notrunning"; }
}

TEST_P (editorports, hostvaluewitheditoropensticks)
{
    host.openeditor();
    expectlabel (frequency, "51Hz");

    host.setport (frequency.symbol, 45.0f);
    expectlabel (frequency, "45Hz");
    expectprocessor (potfreq, portcurves::frequencyhz, 45.0f);

    makeareportedchange();
    expectonlywetwritten();
    EXPECT_EQ (host.port (frequency.symbol), 45.0f);
}

// Slow automation of the ports while the editor is open and untouched, reported to the editor
// now and then and late, as hosts report their controls' values: nothing comes back, not even
// the values' round-off.
TEST_F (editorportsrunning, automationwitheditoropenisneverwrittenback)
{
    host.openeditor();
    expectlabel (frequency, "51Hz");

    float attackms = 0.0f, hz = 0.0f;
    for (int step = 0; step < 120; ++step)
    {
        attackms = 320.0f + 0.127763f * (float) step;
        hz = 40.0f + 0.0913f * (float) step;
        const bool report = step % 5 == 0;
        host.setport (attack.symbol, attackms, report);
        host.setport (frequency.symbol, hz, report);
        const auto runs = host.runs();
        ASSERT_TRUE (host.waitfor ([&] { return host.runs() > runs; })) << "the plug-in stopped running";
    }
    host.setport (frequency.symbol, hz);
    expectlabel (frequency, frequencylabel (hz));
    expectprocessor (potattack, portcurves::attackms, attackms);

    makeareportedchange();
    expectonlywetwritten();
    EXPECT_EQ (host.port (attack.symbol), attackms);
    EXPECT_EQ (host.port (frequency.symbol), hz);
}

TEST_P (editorports, editorgesturemovestheport)
{
    host.openeditor();
    expectlabel (frequency, "51Hz");

    host.drag (37, 46, 0, -50);
    ASSERT_TRUE (host.waitfor ([&] { return ! host.writesto (frequency.symbol).empty(); })) << "the drag on Frequency was not written";
    const float moved = host.port (frequency.symbol);
    EXPECT_GT (moved, 60.0f);
    EXPECT_EQ (moved, host.writesto (frequency.symbol).back());
    expectprocessor (potfreq, portcurves::frequencyhz, moved);
    expectlabel (frequency, frequencylabel (moved));

    // A program's glide is the plug-in's own change too: Program 2 takes Frequency back to its
    // default, and the host's port follows it there.
    host.applypreset (host.preseturi ("Program 2"));
    expectlabel (frequency, "51Hz");
    EXPECT_TRUE (host.waitfor ([&] { return std::abs (host.port (frequency.symbol) - 50.8669f) < 0.01f; }))
        << "the host's Frequency stayed at " << host.port (frequency.symbol);
}

// The host set its ports before the editor opened. Hosts that report their ports to a new
// editor show it the host's values; either way opening and closing it writes nothing.
TEST_P (editorports, editoropenedafterhostchangeswritesnothing)
{
    for (const bool reportports : { false, true })
    {
        SCOPED_TRACE (reportports ? "ports reported to the new editor" : "ports not reported");
        host.setport (frequency.symbol, 45.0f);
        host.setport (attack.symbol, 335.210449f);
        host.openeditor (reportports);
        // Unrun and told nothing, the processor cannot know the host's values.
        expectlabel (frequency, reportports || running() ? "45Hz" : "51Hz");
        makeareportedchange();
        host.closeeditor();
        host.openeditor (reportports);
        expectlabel (frequency, reportports || running() ? "45Hz" : "51Hz");
        host.closeeditor();
        expectonlywetwritten();
        EXPECT_EQ (host.port (frequency.symbol), 45.0f);
        EXPECT_EQ (host.port (attack.symbol), 335.210449f);
        host.setport (frequency.symbol, 50.8669f);
    }
}

// A preset of the preset library (port values alone) restored by the host with the editor
// open: the editor shows its values, and the host's ports keep them.
TEST_P (editorports, hostpresetwitheditoropenshows)
{
    host.openeditor();
    expectlabel (frequency, "51Hz");

    host.applypreset (host.preseturi ("Tight kick"));
    const float presethz = host.port (frequency.symbol), presetattack = host.port (attack.symbol);
    ASSERT_NE (frequencylabel (presethz), "51Hz") << "the preset must move Frequency";
    expectlabel (frequency, frequencylabel (presethz));
    expectprocessor (potfreq, portcurves::frequencyhz, presethz);
    expectprocessor (potattack, portcurves::attackms, presetattack);

    makeareportedchange();
    expectonlywetwritten();
    EXPECT_EQ (host.port (frequency.symbol), presethz);
    EXPECT_EQ (host.port (attack.symbol), presetattack);
}

INSTANTIATE_TEST_SUITE_P (lv2, editorports, ::testing::Bool(), runningname);

int main (int argc, char** argv)
{
    // The plug-in reads and writes its per-user settings file: never the developer's own.
    char folder[] = "/tmp/okavel-home-XXXXXX";
    if (mkdtemp (folder) == nullptr)
        return 1;
    setenv ("HOME", folder, 1);
    unsetenv ("XDG_CONFIG_HOME");
    ::testing::InitGoogleTest (&argc, argv);
    const int failed = RUN_ALL_TESTS();
    std::filesystem::remove_all (folder);
    return failed;
}
