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
        waitfor ([&] { return ! process.isRunning(); }, 20000);
        return process.readAllProcessOutput();
    }
}
