#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>
#include <vector>

// Welch average of Hann-windowed magnitude spectra of a signal fed a sample at a time.
// Frames overlap by half; a long signal is analysed at most `maxframes` times, spread
// evenly over it, so the cost per sample stays small however long the file.
class welchspectrum
{
public:
    welchspectrum (int order, juce::int64 length);
    void add (float sample);
    std::vector<float> decibels(); // one value per bin, 0 .. size/2; ends the analysis

private:
    static constexpr juce::int64 maxframes = 200;
    void transform();
    int size;
    juce::dsp::FFT fft;
    std::vector<float> window, ring, average, work;
    juce::int64 hop, untilnext, position = 0;
    int frames = 0;
};

// What the plot needs, in a size fixed by the picture, not by the file: per pixel column
// the extremes of the input and output mono mixes and the mean oscillator amplitude, and
// the averaged spectra.
class plotsummary
{
public:
    static constexpr int columns = 1280;

    plotsummary (double samplerate, juce::int64 frames);

    void addinput (const juce::AudioBuffer<float>& audio, int start, int length);
    void addoutput (const juce::AudioBuffer<float>& audio, int start, int length);
    void addamplitude (float meanamplitude); // once per block, after addoutput

    struct extremes
    {
        std::vector<float> low, high;
        juce::int64 position = 0;
    };
    double samplerate;
    juce::int64 frames;
    int order;
    extremes in, out;
    std::vector<double> amplitudesum;
    std::vector<int> amplitudecount;
    welchspectrum inspectrum, outspectrum;

private:
    void add (extremes& e, welchspectrum& spectrum, const juce::AudioBuffer<float>& audio, int start, int length);
};

// Draws input and output waveforms with the oscillator envelope over them (samples beyond
// full scale marked red at the clip line), and the 0-200 Hz spectrum of input and output,
// as a PNG into `to`, under a title and a line of levels. False if encoding fails.
bool writeplot (plotsummary& summary, juce::OutputStream& to, const juce::String& title, const juce::String& levels);
