// The Scale sub-menu on the screen the test runs on (tests/gui/scale_lists.sh runs it on
// several): a plug-in in a host's window is offered every scale at which the interface itself
// fits the screen's user area, whatever the host's window adds; a stand-alone app's window is
// offered a scale only when the whole window, its frame included, fits there too.
#include <gtest/gtest.h>

#include "editorfixture.h"

namespace
{
    using guisupport::waitfor;

    // The ladder of physical pixel ratios with a step of 0.5, over the rendering scale, for
    // as long as an interface of w x h (plus what a window adds) fits the area, both strictly.
    std::vector<float> ladder (float dpi, juce::Rectangle<int> area, int w, int h, juce::Point<int> extra = {})
    {
        std::vector<float> scales;
        const double q[] = { 1, 1.5, 2, 2.5, 3, 4, 5, 6, 7, 8.5, 10, 11.5, 13, 14.5, 16, 17.5, 19 };
        for (const double ratio : q)
        {
            const double s = ratio / dpi;
            if (! (area.getWidth() > s * w + extra.x && area.getHeight() > s * h + extra.y))
                break;
            scales.push_back ((float) s);
        }
        return scales;
    }

    // The entries of the editor's Scale sub-menu, as the user reads them.
    juce::StringArray scalemenu (OkavelAudioProcessorEditor& editor)
    {
        juce::StringArray texts;
        const auto menu = okaveleditortestview::buildmenu (editor, pointertarget::nothing);
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().subMenu != nullptr && it.getItem().text.contains ("Scale"))
                for (juce::PopupMenu::MenuItemIterator entry (*it.getItem().subMenu); entry.next();)
                    texts.add (entry.getItem().text);
        return texts;
    }

    juce::StringArray percentages (const std::vector<float>& scales)
    {
        juce::StringArray texts;
        for (const float s : scales)
            texts.add (juce::String ((int) std::round (s * 100.0f)) + "%");
        return texts;
    }

    // What the list must be on the screens scale_lists.sh uses (322 x 429 with the strip):
    // the rule's list in a host, and in the test's stand-alone window below.
    struct screencase
    {
        int width, height;
        std::vector<float> inhost;
    };
    const screencase screens[] = {
        { 1920, 1080, { 1.0f, 1.5f, 2.0f, 2.5f } }, // 2.5 x 429 = 1072.5 < 1080
        { 1440, 900, { 1.0f, 1.5f, 2.0f } },        // 2 x 429 = 858 < 900
        { 1440, 917, { 1.0f, 1.5f, 2.0f } },
        { 1366, 768, { 1.0f, 1.5f } },
        { 2560, 1440, { 1.0f, 1.5f, 2.0f, 2.5f, 3.0f } },
        { 1024, 600, { 1.0f } },
        { 800, 1280, { 1.0f, 1.5f, 2.0f } }, // 2.5 x 322 = 805 > 800: the width decides
    };

    // A processor as a plug-in format's wrapper makes it: the format is known from its start.
    std::unique_ptr<OkavelAudioProcessor> processoras (juce::AudioProcessor::WrapperType type)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        auto p = std::make_unique<OkavelAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        p->set_ui_scale (1.0);
        return p;
    }

    // A window that holds the editor as its content, with a title bar of the system's or of
    // JUCE's own, and a bar above the editor as hosts and the Standalone put there.
    struct holdingwindow : juce::DocumentWindow
    {
        holdingwindow (juce::Component& editor, bool nativetitlebar)
            : juce::DocumentWindow ("Okavel", juce::Colours::darkgrey, juce::DocumentWindow::closeButton)
        {
            setUsingNativeTitleBar (nativetitlebar);
            content.addAndMakeVisible (editor);
            content.editor = &editor;
            content.setSize (editor.getWidth(), editor.getHeight() + toolbar);
            setContentNonOwned (&content, true);
            setTopLeftPosition (0, 0);
            setVisible (true);
        }
        static constexpr int toolbar = 30;
        // Follows the editor's size as a host's window does.
        struct holder : juce::Component
        {
            void childBoundsChanged (juce::Component*) override { setSize (editor->getWidth(), editor->getHeight() + toolbar); }
            void resized() override { editor->setTopLeftPosition (0, toolbar); }
            juce::Component* editor = nullptr;
        } content;
    };

    struct windowcase
    {
        const char* what;
        juce::AudioProcessor::WrapperType type;
        bool nativetitlebar;
    };

    TEST (ScaleLists, FollowTheScreenInHostsAndAStandaloneWindow)
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        ASSERT_NE (display, nullptr);
        const auto area = display->userArea;
        const auto* known = std::find_if (std::begin (screens), std::end (screens),
                                          [&] (const screencase& c) { return c.width == area.getWidth() && c.height == area.getHeight(); });

        const windowcase windows[] = {
            { "a VST3 host's window with a native title bar", juce::AudioProcessor::wrapperType_VST3, true },
            { "an LV2 host's window with a title bar and toolbar of its own", juce::AudioProcessor::wrapperType_LV2, false },
            { "a stand-alone app's window", juce::AudioProcessor::wrapperType_Standalone, false },
        };
        for (const auto& w : windows)
        {
            SCOPED_TRACE (juce::String (w.what) + " on a " + area.toString() + " user area");
            auto processor = processoras (w.type);
            processor->set_ui_scale (16.0); // the largest scale on offer, whatever the screen
            auto editor = std::make_unique<editorfixture::capturingeditor> (*processor);
            auto window = std::make_unique<holdingwindow> (*editor, w.nativetitlebar);
            ASSERT_TRUE (waitfor ([&] { return editor->has_drawn() && editor->capture.frames.load() >= 3; }));
            const float dpi = okaveleditortestview::dpi (*editor);
            const int width = editor->interface_width(), height = editor->interface_height() + 21;

            if (w.type != juce::AudioProcessor::wrapperType_Standalone)
            {
                // Rebuilt when the window's frame appears; the list settles with the window.
                const auto expected = ladder (dpi, area, width, height);
                EXPECT_TRUE (waitfor ([&] { return editor->get_ui_scales() == expected; }, 5000));
                EXPECT_EQ (scalemenu (*editor), percentages (expected));
                if (known != std::end (screens) && dpi == 1.0f)
                {
                    EXPECT_EQ (editor->get_ui_scales(), known->inhost);
                }
                continue;
            }

            // The window's frame as the window system has it, around the editor; the list is
            // rebuilt once the editor sits in the window, and settles with it.
            juce::Point<int> extra;
            juce::BorderSize<int> frame;
            const bool settled = waitfor (
                [&] {
                auto* peer = window->getPeer();
                if (peer == nullptr || ! peer->getFrameSizeIfPresent())
                    return false;
                frame = *peer->getFrameSizeIfPresent();
                extra = { window->getWidth() - editor->getWidth() + frame.getLeftAndRight(),
                          window->getHeight() - editor->getHeight() + frame.getTopAndBottom() };
                return editor->get_ui_scales() == ladder (dpi, area, width, height, extra);
                },
                5000);
            EXPECT_TRUE (settled) << "window frame " << extra.toString();
            const auto offered = editor->get_ui_scales();
            EXPECT_EQ (scalemenu (*editor), percentages (offered));
            // Every scale offered gives a window that fits; the rule's whole list is offered
            // wherever its largest entry's window fits too.
            const auto rule = ladder (dpi, area, width, height);
            for (const float s : offered)
                EXPECT_LT ((float) std::floor (s * (float) height) + (float) extra.y, (float) area.getHeight()) << s;
            if (! rule.empty() && std::floor (rule.back() * (float) height) + (float) extra.y < (float) area.getHeight()
                && std::floor (rule.back() * (float) width) + (float) extra.x < (float) area.getWidth())
            {
                EXPECT_EQ (offered, rule);
            }
            editor->select_ui_scale (offered.size() - 1);
            ASSERT_TRUE (waitfor ([&] { return editor->getWidth() == (int) (offered.back() * (float) width); }));
            EXPECT_LT (window->getWidth() + frame.getLeftAndRight(), area.getWidth());
            EXPECT_LT (window->getHeight() + frame.getTopAndBottom(), area.getHeight());
        }
    }
}
