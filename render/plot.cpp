/*
 * Condenses audio into data of fixed size while it streams past, then draws that data as one PNG.
 * Each frame is mixed to mono, widens the extremes of the pixel column it falls in and goes on to
 * a running spectrum average. Input and output keep separate positions, and the oscillator
 * amplitude is filed by the output's position, so it has to follow the output of its block.
 * Drawing comes last and turns the sums into means and decibels.
 */
#include "plot.h"

#include <cmath>
#include <juce_graphics/juce_graphics.h>

namespace
{
    const juce::Colour background { 0xff15171c }, grid { 0xff2b2f38 }, text { 0xffd8dbe2 };
    const juce::Colour incolour { 0xff5b8def }, outcolour { 0xfff0a04b }, envcolour { 0xff7ee08a }, clipcolour { 0xffff3030 };

    void label (juce::Graphics& g, const juce::String& s, juce::Rectangle<int> area, juce::Justification j = juce::Justification::centredLeft)
    {
        g.setColour (text);
        g.drawText (s, area, j, false);
    }

    // The panel ends at full scale; a column with a sample beyond it gets a red mark on the
    // line it was cut at. True if any did.
    bool drawwaveform (juce::Graphics& g, juce::Rectangle<float> area, const plotsummary::extremes& x, juce::Colour colour)
    {
        const int width = std::min ((int) area.getWidth(), (int) x.low.size());
        const float mid = area.getCentreY(), half = area.getHeight() / 2.0f;
        bool clipped = false;
        for (int px = 0; px < width; ++px)
        {
            const float lo = x.low[(size_t) px], hi = x.high[(size_t) px];
            const int column = (int) area.getX() + px;
            g.setColour (colour.withAlpha (0.75f));
            // y grows downwards, so the high value gives the top end: with half = 110, a high of
            // 0.5 ends 55 pixels above the middle. The extra pixel keeps a silent column visible
            // on the centre line.
            g.drawVerticalLine (column, mid - juce::jlimit (-1.0f, 1.0f, hi) * half, mid - juce::jlimit (-1.0f, 1.0f, lo) * half + 1.0f);
            g.setColour (clipcolour);
            if (hi > 1.0f)
                g.fillRect ((float) column - 1.0f, area.getY(), 3.0f, 6.0f);
            if (lo < -1.0f)
                g.fillRect ((float) column - 1.0f, area.getBottom() - 6.0f, 3.0f, 6.0f);
            clipped = clipped || hi > 1.0f || lo < -1.0f;
        }
        return clipped;
    }
}

// The first frame waits for a full ring, later ones for `hop` samples. For order 15 and 10,000,000
// samples, size is 32768 and hop is max (16384, 50000) = 50000, which gives 200 frames. `work` has
// twice the size because the in-place transform needs that room.
welchspectrum::welchspectrum (int fftorder, juce::int64 length)
    : size (1 << fftorder), fft (fftorder), window ((size_t) size), ring ((size_t) size, 0.0f), average ((size_t) size / 2 + 1, 0.0f),
      work ((size_t) size * 2), hop (std::max<juce::int64> (size / 2, length / maxframes)), untilnext (size)
{
    for (int i = 0; i < size; ++i)
        window[(size_t) i] = 0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * (float) i / (float) size);
}

void welchspectrum::add (float sample)
{
    // size is a power of two, so the mask wraps the index: with 32768, position 32768 lands on
    // slot 0, over the oldest sample.
    ring[(size_t) (position++ & (size - 1))] = sample;
    if (--untilnext > 0)
        return;
    transform();
    untilnext = hop;
}

// position has already moved past the newest sample, so in a full ring its slot holds the oldest
// one, and reading starts there.
void welchspectrum::transform()
{
    // The last `size` samples, oldest first; fewer (zero-padded) for a short signal.
    const auto first = position >= size ? position & (size - 1) : 0;
    const auto available = std::min<juce::int64> (position, size);
    // The transform leaves its result in this buffer, so old magnitudes must go first; whatever
    // lies beyond `available` then serves as the padding.
    std::fill (work.begin(), work.end(), 0.0f);
    for (int i = 0; i < available; ++i)
        work[(size_t) i] = ring[(size_t) ((first + i) & (size - 1))] * window[(size_t) i];
    fft.performFrequencyOnlyForwardTransform (work.data());
    for (size_t k = 0; k < average.size(); ++k)
        average[k] += work[k];
    ++frames;
}

// Averages the magnitudes over the frames and scales them so that a full-scale sine centred on a
// bin reads 0 dB: under the Hann window its magnitude is size / 4, or 8192 for size 32768. The
// floor of 1e-7 keeps log10 away from zero, so silence reads -140 dB.
std::vector<float> welchspectrum::decibels()
{
    // A signal shorter than one frame is analysed once, zero-padded.
    if (frames == 0)
        transform();
    auto result = average;
    for (auto& v : result)
        v = 20.0f * std::log10 (std::max (v / (float) frames / ((float) size / 4.0f), 1e-7f));
    return result;
}

// `order` must stay declared before the two spectra, because members are initialised in
// declaration order and both take it. The larger order keeps bins equally narrow at high rates:
// 48000 / 32768 and 96000 / 65536 are both about 1.46 Hz.
plotsummary::plotsummary (double rate, juce::int64 length)
    : samplerate (rate), frames (length), order (rate > 60000 ? 16 : 15), amplitudesum ((size_t) columns, 0.0), amplitudecount ((size_t) columns, 0),
      inspectrum (order, length), outspectrum (order, length)
{
    for (auto* e : { &in, &out })
    {
        e->low.assign ((size_t) columns, 0.0f);
        e->high.assign ((size_t) columns, 0.0f);
    }
}

void plotsummary::add (extremes& e, welchspectrum& spectrum, const juce::AudioBuffer<float>& audio, int start, int length)
{
    const int channels = audio.getNumChannels();
    for (int i = start; i < start + length; ++i, ++e.position)
    {
        double sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += audio.getSample (c, i);
        const auto mono = (float) (sum / channels);
        // Maps the position in proportion: with 128000 frames, sample 250 goes to column 250 *
        // 1280 / 128000 = 2. The inner limit avoids dividing by zero for an empty signal; the
        // outer one puts samples past the announced length in the last column.
        const auto column = (size_t) std::min<juce::int64> (columns - 1, e.position * columns / std::max<juce::int64> (1, frames));
        e.low[column] = std::min (e.low[column], mono);
        e.high[column] = std::max (e.high[column], mono);
        spectrum.add (mono);
    }
}

void plotsummary::addinput (const juce::AudioBuffer<float>& audio, int start, int length) { add (in, inspectrum, audio, start, length); }
void plotsummary::addoutput (const juce::AudioBuffer<float>& audio, int start, int length) { add (out, outspectrum, audio, start, length); }

// out.position already points past the block, so one less is its last sample, and the whole block
// counts for that column. With 128000 frames and blocks of 512, the first block lands in column
// 511 * 1280 / 128000 = 5, and columns 0 to 4 stay empty.
void plotsummary::addamplitude (float meanamplitude)
{
    const auto column =
        (size_t) std::min<juce::int64> (columns - 1, std::max<juce::int64> (0, out.position - 1) * columns / std::max<juce::int64> (1, frames));
    amplitudesum[column] += meanamplitude;
    ++amplitudecount[column];
}

bool writeplot (plotsummary& summary, juce::OutputStream& to, const juce::String& title, const juce::String& levels)
{
    // 1400 less two margins of 60 leaves 1280, the number of summary columns, so each column gets
    // one pixel. Change these numbers together.
    const int width = 1400, height = 900, margin = 60;
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (background);
    g.setFont (15.0f);
    label (g, title, { margin, 6, width - 2 * margin, 20 });
    label (g, levels, { margin, 26, width - 2 * margin - 330, 18 });

    const double seconds = (double) summary.frames / summary.samplerate;

    // Waveforms: input above, output below, each with the oscillator envelope.
    const juce::Rectangle<float> panels[2] = { { (float) margin, 50.0f, (float) (width - 2 * margin), 220.0f },
                                               { (float) margin, 300.0f, (float) (width - 2 * margin), 220.0f } };
    const plotsummary::extremes* signals[2] = { &summary.in, &summary.out };
    const juce::Colour colours[2] = { incolour, outcolour };
    const char* names[2] = { "input", "output" };
    bool clipped = false;
    for (int k = 0; k < 2; ++k)
    {
        const auto area = panels[k];
        g.setColour (grid);
        g.drawRect (area);
        g.drawHorizontalLine ((int) area.getCentreY(), area.getX(), area.getRight());
        // The call stands to the left of || so that it runs for both panels; the other way round,
        // a clipped input would leave the output waveform undrawn.
        clipped = drawwaveform (g, area, *signals[k], colours[k]) || clipped;

        juce::Path envelope;
        bool started = false;
        for (size_t column = 0; column < summary.amplitudesum.size(); ++column)
        {
            // Blocks longer than a column leave gaps; skipping them avoids dividing by zero and
            // lets the line run straight across.
            if (summary.amplitudecount[column] == 0)
                continue;
            const auto mean = (float) (summary.amplitudesum[column] / summary.amplitudecount[column]);
            const float x = area.getX() + area.getWidth() * (float) column / (float) plotsummary::columns;
            const float y = area.getCentreY() - juce::jlimit (0.0f, 1.0f, mean) * area.getHeight() / 2.0f;
            if (! started)
            {
                envelope.startNewSubPath (x, y);
                started = true;
            }
            else
                envelope.lineTo (x, y);
        }
        g.setColour (envcolour);
        g.strokePath (envelope, juce::PathStrokeType (1.5f));
        label (g, names[k], area.toNearestInt().removeFromTop (22).translated (6, 2));
        label (g, "+1", { 10, (int) area.getY() - 8, margin - 14, 16 }, juce::Justification::centredRight);
        label (g, "-1", { 10, (int) area.getBottom() - 8, margin - 14, 16 }, juce::Justification::centredRight);
    }
    for (int t = 0; t <= 10; ++t)
        label (g, juce::String (seconds * t / 10.0, 2) + " s", { margin + (width - 2 * margin) * t / 10 - 40, 522, 80, 18 },
               juce::Justification::centred);
    label (g, clipped ? "green: oscillator amplitude; red: beyond full scale" : "green: oscillator amplitude (envelope)",
           { width - margin - 330, 26, 330, 18 }, juce::Justification::centredRight);

    // Spectrum 0-200 Hz.
    const juce::Rectangle<float> area ((float) margin, 580.0f, (float) (width - 2 * margin), 270.0f);
    g.setColour (grid);
    g.drawRect (area);
    const double binhz = summary.samplerate / (double) (1 << summary.order);
    const float topdb = 0.0f, bottomdb = -90.0f;
    for (int db = 0; db >= -90; db -= 15)
    {
        // 0 dB is the top edge and -90 dB the bottom: -45 dB gives 580 + 270 * 45 / 90 = 715.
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
    welchspectrum* spectra[2] = { &summary.inspectrum, &summary.outspectrum };
    for (int k = 0; k < 2; ++k)
    {
        const auto s = spectra[k]->decibels();
        juce::Path line;
        bool started = false;
        // At 48 kHz a bin is about 1.46 Hz wide, so bins 0 to 136 are drawn and bin 137 already
        // lies beyond 200 Hz.
        for (size_t bin = 0; bin < s.size() && (double) bin * binhz <= 200.0; ++bin)
        {
            const float x = area.getX() + area.getWidth() * (float) ((double) bin * binhz / 200.0);
            const float y = area.getY() + area.getHeight() * (topdb - juce::jlimit (bottomdb, topdb, s[bin])) / (topdb - bottomdb);
            if (! started)
            {
                line.startNewSubPath (x, y);
                started = true;
            }
            else
                line.lineTo (x, y);
        }
        g.setColour (colours[k]);
        g.strokePath (line, juce::PathStrokeType (1.8f));
    }
    label (g, "spectrum 0-200 Hz: blue input, orange output", area.toNearestInt().removeFromTop (22).translated (6, 2));

    juce::PNGImageFormat png;
    return png.writeImageToStream (image, to);
}
