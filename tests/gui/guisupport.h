#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include <juce_opengl/juce_opengl.h>

namespace guisupport
{
    // The last frame read back from the GL context, for checking pixels at known places.
    struct framecapture
    {
        // Reads the whole window; call at the end of renderOpenGL.
        void grab (juce::OpenGLContext& context, juce::Component& component)
        {
            using namespace juce::gl;
            const auto scale = context.getRenderingScale();
            const int w = juce::roundToInt (component.getWidth() * scale), h = juce::roundToInt (component.getHeight() * scale);
            std::vector<juce::uint8> pixels ((size_t) (w * h * 4));
            glPixelStorei (GL_PACK_ALIGNMENT, 1);
            glReadPixels (0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            const std::lock_guard<std::mutex> lock (mutex);
            captured = std::move (pixels);
            width = w;
            height = h;
            ++frames;
        }

        // Pixel at x from the left and y from the BOTTOM of the window (GL's orientation).
        juce::Colour pixel (int x, int y)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            if (x < 0 || y < 0 || x >= width || y >= height)
                return juce::Colours::transparentBlack;
            const auto* p = captured.data() + ((size_t) y * (size_t) width + (size_t) x) * 4;
            return juce::Colour (p[0], p[1], p[2]);
        }

        // Pixel at x, y from the top-left, as a person reads a screenshot.
        juce::Colour pixelfromtop (int x, int y) { return pixel (x, height - 1 - y); }

        // The frame as an image, top row first, for a person to look at.
        juce::Image image()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            juce::Image picture (juce::Image::RGB, width, height, false);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const auto* p = captured.data() + ((size_t) (height - 1 - y) * (size_t) width + (size_t) x) * 4;
                    picture.setPixelAt (x, y, juce::Colour (p[0], p[1], p[2]));
                }
            return picture;
        }

        std::vector<juce::uint8> rows (int count)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return { captured.begin(), captured.begin() + width * count * 4 };
        }

        void save (const juce::String& filename)
        {
            juce::FileOutputStream out (juce::File::getCurrentWorkingDirectory().getChildFile (filename));
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (image(), out);
        }

        std::mutex mutex;
        std::vector<juce::uint8> captured;
        int width = 0, height = 0;
        std::atomic<int> frames { 0 };
    };

    // Runs the message loop until the condition holds or the time is up.
    inline bool waitfor (const std::function<bool()>& condition, int milliseconds = 20000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (! condition() && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        return condition();
    }

    // Waits for a number of frames after the current one.
    inline bool waitframes (framecapture& capture, int count)
    {
        const int start = capture.frames.load();
        return waitfor ([&] { return capture.frames.load() >= start + count; });
    }

    // Runs a command (xdotool, for instance) while the message loop keeps going; its output.
    inline juce::String run (const juce::StringArray& command)
    {
        juce::ChildProcess process;
        if (! process.start (command))
            return "could not start " + command.joinIntoString (" ");
        // A tool that never ends (xdotool's --sync waits for a move it may never see, when the
        // window under the pointer warps it back) is ended, so that its output can be read.
        if (! waitfor ([&] { return ! process.isRunning(); }, 20000))
            process.kill();
        return process.readAllProcessOutput();
    }

    // Where the X server has the window's top-left on the screen, or (-1, -1) before it has one.
    inline juce::Point<int> placeonscreen (juce::Component& component)
    {
        auto* peer = component.getPeer();
        if (peer == nullptr)
            return { -1, -1 };
        const auto window = juce::String ((juce::uint64) (juce::pointer_sized_uint) peer->getNativeHandle());
        const auto lines = juce::StringArray::fromLines (run ({ "xdotool", "getwindowgeometry", "--shell", window }));
        juce::Point<int> at { -1, -1 };
        for (const auto& line : lines)
        {
            if (line.startsWith ("X="))
                at.x = line.substring (2).getIntValue();
            else if (line.startsWith ("Y="))
                at.y = line.substring (2).getIntValue();
        }
        return at;
    }

    // Waits until the window is showing where the X server has it and has stayed there a moment:
    // a window manager may place a new window after it first appears, and a pointer aimed by
    // an earlier position lands beside it.
    inline bool settledonscreen (juce::Component& component)
    {
        juce::Point<int> last { -1, -1 };
        int steady = 0;
        return waitfor ([&] {
            const auto at = placeonscreen (component);
            const bool agreed = component.isShowing() && at.x >= 0 && at == component.getScreenPosition();
            steady = agreed && at == last ? steady + 1 : 0;
            last = at;
            if (steady < 3)
                waitfor ([] { return false; }, 100);
            return steady >= 3;
        });
    }

    // Releases the left button when it goes out of scope, so a failed check between a real
    // press and its release does not leave the button down for the tests after it.
    struct pressedbutton
    {
        pressedbutton() { run ({ "xdotool", "mousedown", "1" }); }
        ~pressedbutton() { run ({ "xdotool", "mouseup", "1" }); }
        pressedbutton (const pressedbutton&) = delete;
        pressedbutton& operator= (const pressedbutton&) = delete;
    };

    // Where the pointer is and which window is under it, against the component's own window.
    inline juce::String pointerreport (juce::Component& component)
    {
        auto* peer = component.getPeer();
        const auto window =
            peer != nullptr ? juce::String ((juce::uint64) (juce::pointer_sized_uint) peer->getNativeHandle()) : juce::String ("none");
        const auto location = run ({ "xdotool", "getmouselocation", "--shell" });
        const auto under = location.fromFirstOccurrenceOf ("WINDOW=", false, false).trim();
        return "pointer: " + location.replace ("\n", " ") + "; the window under it: " + run ({ "xwininfo", "-id", under }).replace ("\n", " ")
               + "; the window " + window + " is at " + placeonscreen (component).toString() + "; juce has it at "
               + component.getScreenPosition().toString() + "; the window with the focus: " + run ({ "xdotool", "getwindowfocus" }).trim();
    }
}
