/*
 * Draws one render as a PNG picture: the input and output waveforms, each under the oscillator's
 * amplitude curve, and below them both spectra from 0 to 200 Hz. writeplot places everything at
 * fixed pixel positions and calls the helpers for text, waveforms and spectra. The trace is only
 * read, and its sample rate must be above zero, since the time and frequency scales divide by it
 * or are derived from it. The target file is not touched until the drawing is complete.
 */
#include "plot.h"

#include <cmath>
#include <juce_dsp/juce_dsp.h>

namespace
{
    const juce::Colour background { 0xff15171c }, grid { 0xff2b2f38 }, text { 0xffd8dbe2 };
    const juce::Colour incolour { 0xff5b8def }, outcolour { 0xfff0a04b }, envcolour { 0xff7ee08a };

    // Welch average of Hann-windowed magnitude spectra, in dB.
    std::vector<float> spectrum (const std::vector<float>& x, int order)
    {
        const int size = 1 << order;
        juce::dsp::FFT fft (order);
        // The transform works in place and needs twice its size as room. The average keeps the
        // bins from 0 Hz up to half the sample rate.
        std::vector<float> window ((size_t) size), average ((size_t) size / 2 + 1, 0.0f), work ((size_t) size * 2);
        for (int i = 0; i < size; ++i)
            window[(size_t) i] = 0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * (float) i / (float) size);

        int frames = 0;
        // Frames overlap by half: 65536 samples at size 32768 give three, starting at 0, 16384 and
        // 32768. The std::max lets a signal shorter than one frame still run once, padded with
        // zeros. In a longer signal, samples after the last full frame are not counted.
        for (size_t start = 0; start + (size_t) size <= std::max (x.size(), (size_t) size); start += (size_t) size / 2)
        {
            // Clears the magnitudes the previous transform left here.
            std::fill (work.begin(), work.end(), 0.0f);
            for (int i = 0; i < size; ++i)
                work[(size_t) i] = start + (size_t) i < x.size() ? x[start + (size_t) i] * window[(size_t) i] : 0.0f;
            fft.performFrequencyOnlyForwardTransform (work.data());
            for (size_t k = 0; k < average.size(); ++k)
                average[k] += work[k];
            ++frames;
            if (x.size() < (size_t) size)
                break;
        }
        // A full-scale sine centred on a bin reaches size / 4 under a Hann window, so this
        // division puts it at 0 dB: 8192 at size 32768 becomes 1. Half that amplitude reads about
        // -6 dB. The floor of 1e-7 keeps silence at -140 dB instead of minus infinity.
        for (auto& v : average)
            v = 20.0f * std::log10 (std::max (v / (float) std::max (1, frames) / ((float) size / 4.0f), 1e-7f));
        return average;
    }

    // Leaves the text colour set in the context, so callers must choose their colour again before
    // drawing lines.
    void label (juce::Graphics& g, const juce::String& s, juce::Rectangle<int> area, juce::Justification j = juce::Justification::centredLeft)
    {
        g.setColour (text);
        g.drawText (s, area, j, false);
    }

    // Each pixel column becomes one vertical line from the lowest to the highest of its samples,
    // so short peaks stay visible however long the signal is.
    void drawwaveform (juce::Graphics& g, juce::Rectangle<float> area, const std::vector<float>& x, juce::Colour colour)
    {
        if (x.empty())
            return;
        const int width = (int) area.getWidth();
        g.setColour (colour.withAlpha (0.75f));
        for (int px = 0; px < width; ++px)
        {
            // The samples of this column: 96000 over 1280 pixels give 0 to 74 for the first. With
            // fewer samples than pixels, a + 1 guarantees one sample per column, and neighbouring
            // columns share it.
            const size_t a = x.size() * (size_t) px / (size_t) width, b = std::max (a + 1, x.size() * (size_t) (px + 1) / (size_t) width);
            // Starting at zero ties every line to the centre, even where all samples have the same
            // sign.
            float lo = 0, hi = 0;
            for (size_t i = a; i < b && i < x.size(); ++i)
            {
                lo = std::min (lo, x[i]);
                hi = std::max (hi, x[i]);
            }
            const float mid = area.getCentreY(), half = area.getHeight() / 2.0f;
            // y grows downwards, so the highest sample gives the top end. Samples beyond full
            // scale are cut at the panel's edge, and the extra pixel keeps silence visible.
            g.drawVerticalLine ((int) area.getX() + px, mid - juce::jlimit (-1.0f, 1.0f, hi) * half, mid - juce::jlimit (-1.0f, 1.0f, lo) * half + 1.0f);
        }
    }
}

// Returns false with error set if the file cannot be opened or the image cannot be encoded.
bool writeplot (const rendertrace& trace, const juce::File& file, const juce::String& title, juce::String& error)
{
    const int width = 1400, height = 900, margin = 60;
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (background);
    g.setFont (15.0f);
    label (g, title, { margin, 10, width - 2 * margin, 24 });

    const double seconds = (double) trace.in.size() / trace.samplerate;

    // Waveforms: input above, output below, each with the oscillator envelope.
    const juce::Rectangle<float> panels[2] = { { (float) margin, 50.0f, (float) (width - 2 * margin), 220.0f },
                                               { (float) margin, 300.0f, (float) (width - 2 * margin), 220.0f } };
    // These arrays run in parallel with panels: index 0 is the input, 1 the output.
    const std::vector<float>* signals[2] = { &trace.in, &trace.out };
    const juce::Colour colours[2] = { incolour, outcolour };
    const char* names[2] = { "input", "output" };
    for (int k = 0; k < 2; ++k)
    {
        const auto area = panels[k];
        g.setColour (grid);
        g.drawRect (area);
        g.drawHorizontalLine ((int) area.getCentreY(), area.getX(), area.getRight());
        drawwaveform (g, area, *signals[k], colours[k]);

        juce::Path envelope;
        for (size_t b = 0; b < trace.amplitude.size(); ++b)
        {
            // Points are spread evenly by index, whatever time each stands for. Four of them fall
            // at 0, 1/4, 1/2 and 3/4 of the width.
            const float x = area.getX() + area.getWidth() * (float) b / (float) std::max<size_t> (1, trace.amplitude.size());
            // Uses the upper half only: 0 lies on the centre line and 1 on the top edge.
            const float y = area.getCentreY() - juce::jlimit (0.0f, 1.0f, trace.amplitude[b]) * area.getHeight() / 2.0f;
            if (b == 0) envelope.startNewSubPath (x, y); else envelope.lineTo (x, y);
        }
        g.setColour (envcolour);
        g.strokePath (envelope, juce::PathStrokeType (1.5f));
        label (g, names[k], area.toNearestInt().removeFromTop (22).translated (6, 2));
        label (g, "+1", { 10, (int) area.getY() - 8, margin - 14, 16 }, juce::Justification::centredRight);
        label (g, "-1", { 10, (int) area.getBottom() - 8, margin - 14, 16 }, juce::Justification::centredRight);
    }
    // Eleven marks at tenths of the input's length; a 12 s file is marked every 1.20 s.
    // Subtracting 40 centres the 80-pixel box on its mark.
    for (int t = 0; t <= 10; ++t)
        label (g, juce::String (seconds * t / 10.0, 2) + " s", { margin + (width - 2 * margin) * t / 10 - 40, 522, 80, 18 }, juce::Justification::centred);
    label (g, "green: oscillator amplitude (envelope)", { width - margin - 320, 30, 320, 18 }, juce::Justification::centredRight);

    // Spectrum 0-200 Hz.
    const juce::Rectangle<float> area ((float) margin, 580.0f, (float) (width - 2 * margin), 270.0f);
    g.setColour (grid);
    g.drawRect (area);
    // Doubling the transform at high rates keeps the bins narrow enough for this range: both 48000
    // Hz with 32768 points and 96000 Hz with 65536 give about 1.46 Hz.
    const int order = trace.samplerate > 60000 ? 16 : 15;
    const double binhz = trace.samplerate / (double) (1 << order);
    const float topdb = 0.0f, bottomdb = -90.0f;
    for (int db = 0; db >= -90; db -= 15)
    {
        // 0 dB is the top edge and -90 dB the bottom, so -45 dB lands at 580 + 270 / 2 = 715.
        const float y = area.getY() + area.getHeight() * (topdb - (float) db) / (topdb - bottomdb);
        g.setColour (grid);
        g.drawHorizontalLine ((int) y, area.getX(), area.getRight());
        label (g, juce::String (db) + " dB", { 4, (int) y - 8, margin - 8, 16 }, juce::Justification::centredRight);
    }
    for (int hz = 0; hz <= 200; hz += 20)
    {
        const float x = area.getX() + area.getWidth() * (float) hz / 200.0f;
        g.setColour (grid);
        g.drawVerticalLine ((int) x, area.getY(), area.getBottom());
        label (g, juce::String (hz) + " Hz", { (int) x - 30, (int) area.getBottom() + 4, 60, 18 }, juce::Justification::centred);
    }
    const std::vector<float>* spectra[2] = { &trace.in, &trace.out };
    for (int k = 0; k < 2; ++k)
    {
        const auto s = spectrum (*spectra[k], order);
        juce::Path line;
        bool started = false;
        // Stops at the panel's right edge; at 48000 Hz that is bin 136, about 199 Hz.
        for (size_t bin = 0; bin < s.size() && (double) bin * binhz <= 200.0; ++bin)
        {
            const float x = area.getX() + area.getWidth() * (float) ((double) bin * binhz / 200.0);
            // The clamp holds levels outside the scale on the panel's edges, such as the -140 dB
            // of silence.
            const float y = area.getY() + area.getHeight() * (topdb - juce::jlimit (bottomdb, topdb, s[bin])) / (topdb - bottomdb);
            if (! started) { line.startNewSubPath (x, y); started = true; } else line.lineTo (x, y);
        }
        g.setColour (colours[k]);
        g.strokePath (line, juce::PathStrokeType (1.8f));
    }
    label (g, "spectrum 0-200 Hz: blue input, orange output", area.toNearestInt().removeFromTop (22).translated (6, 2));

    // An existing file would be appended to, so it is removed first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (! stream.openedOk())
    {
        error = "cannot write plot " + file.getFullPathName() + ": " + stream.getStatus().getErrorMessage();
        return false;
    }
    juce::PNGImageFormat png;
    if (! png.writeImageToStream (image, stream))
    {
        error = "cannot encode plot " + file.getFullPathName();
        return false;
    }
    return true;
}
