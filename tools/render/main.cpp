// okavel-render: runs audio files through the plug-in's own processor.
#include <cstdio>
#include <unistd.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include "options.h"
#include "plot.h"
#include "rendersession.h"

namespace
{
    // Returns 1 so that main can report and leave in one statement. The message goes to stderr,
    // apart from the listings and the summary on stdout.
    int fail (const juce::String& message)
    {
        std::fprintf (stderr, "okavel-render: %s\n", message.toRawUTF8());
        return 1;
    }

    // A parameter without an ID fails the cast and is left out, so the list holds just what
    // getParameter can find by ID.
    juce::StringArray parameterids (OkavelAudioProcessor& p)
    {
        juce::StringArray ids;
        for (auto* param : p.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
                ids.add (ranged->getParameterID());
        return ids;
    }

    // main calls this before a state file, program or parameter option is applied, so the last
    // column shows the values of a newly made processor.
    void listparams (OkavelAudioProcessor& p)
    {
        std::printf ("%-10s %-18s %-10s %s\n", "ID", "name", "default", "current");
        for (auto* param : p.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
                std::printf ("%-10s %-18s %-10s %s\n", ranged->getParameterID().toRawUTF8(), ranged->getName (100).toRawUTF8(),
                             ranged->getText (ranged->getDefaultValue(), 100).toRawUTF8(), ranged->getCurrentValueAsText().toRawUTF8());
    }

    // The carriage return makes each call overwrite the bar before it, and main ends the line
    // after the render. fraction must stay within 0 to 1, as both string lengths are cast to
    // size_t: 0.5 gives 20 hashes, 20 dots and 50%.
    void drawprogress (double fraction)
    {
        constexpr int width = 40;
        const int filled = (int) (fraction * width);
        std::fprintf (stderr, "\r[%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(), std::string ((size_t) (width - filled), '.').c_str(),
                      (int) (fraction * 100.0));
        std::fflush (stderr);
    }

    // Returns false with error filled in. Once the partial file is open, each failure path deletes
    // it.
    bool writewav (const juce::File& out, const juce::AudioBuffer<float>& audio, double rate, int bits, juce::String& error)
    {
        // Written beside the target and renamed only when complete: an existing file is never half-written.
        const auto partial = out.getSiblingFile ("." + out.getFileName() + ".partial");
        {
            auto stream = std::make_unique<juce::FileOutputStream> (partial);
            if (! stream->openedOk())
            {
                error = "cannot write " + out.getFullPathName() + ": " + stream->getStatus().getErrorMessage();
                return false;
            }
            // JUCE opens an existing file for appending, so a partial file left by an interrupted
            // run has to be emptied first.
            stream->setPosition (0);
            stream->truncate();
            juce::WavAudioFormat wav;
            // The writer takes over the stream only if it is created. On null, for example for an
            // unsupported bit depth, the unique_ptr still owns the stream and frees it.
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(), bits, {}, 0));
            if (writer == nullptr)
            {
                partial.deleteFile();
                error = "cannot create a " + juce::String (bits) + "-bit WAV writer for " + out.getFullPathName();
                return false;
            }
            stream.release(); // the writer owns it now
            if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()) || ! writer->flush())
            {
                // Destroying the writer closes its stream before the file is deleted.
                writer.reset();
                partial.deleteFile();
                error = "writing " + out.getFullPathName() + " failed";
                return false;
            }
        }
        // The block above has ended, so the writer is gone and the file is closed before it is
        // renamed.
        if (! partial.moveFileTo (out))
        {
            partial.deleteFile();
            error = "cannot move the finished file to " + out.getFullPathName();
            return false;
        }
        return true;
    }
}

// Settings are applied in a fixed order: state file, program, single parameters, phase. The state
// sets the programs and the current one, the program option then picks among them, and parameter
// options change the values of that choice.
int main (int argc, char* argv[])
{
    // Declared before the processor so that it is destroyed after it: JUCE must be running for the
    // processor's whole life.
    const juce::ScopedJuceInitialiser_GUI juce;
    OkavelAudioProcessor processor;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    renderoptions options;
    juce::String error;
    // Parsing needs the processor's own parameter IDs, which is why the processor is built before
    // the options are read.
    if (! parseoptions (args, parameterids (processor), options, error))
        return fail (error);
    if (options.help)
    {
        std::printf ("%s", usage().toRawUTF8());
        return 0;
    }
    if (options.listparams)
    {
        listparams (processor);
        return 0;
    }

    // getChildFile resolves relative paths against the working directory and takes absolute ones
    // as they are.
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto infile = cwd.getChildFile (options.input), outfile = cwd.getChildFile (options.output);
    if (! infile.existsAsFile())
        return fail ("cannot read " + infile.getFullPathName() + ": no such file");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (infile));
    if (reader == nullptr)
        return fail ("cannot read " + infile.getFullPathName() + ": not a WAV, AIFF or FLAC file this program understands");
    // The length limit makes the casts to int below valid, as the reader counts samples in 64
    // bits.
    if (reader->numChannels < 1 || reader->lengthInSamples > std::numeric_limits<int>::max())
        return fail ("cannot read " + infile.getFullPathName() + ": unsupported channel count or length");

    const int channels = (int) reader->numChannels, length = (int) reader->lengthInSamples;
    const double rate = reader->sampleRate;
    juce::AudioBuffer<float> audio (channels, length);
    if (! reader->read (&audio, 0, length, 0, true, true))
        return fail ("cannot read " + infile.getFullPathName() + ": read error");
    reader.reset();

    if (options.statefile.isNotEmpty())
    {
        juce::MemoryBlock blob;
        if (! cwd.getChildFile (options.statefile).loadFileAsData (blob))
            return fail ("cannot read state file " + options.statefile);
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
    }
    // Programs count from 1 on the command line and from 0 in the processor, so 6 selects index 5.
    // Zero or less keeps the current program.
    if (options.program > 0)
    {
        // No host message loop here: run the glide to its end at once.
        processor.setCurrentProgram (options.program - 1);
        // Ends when timerCallback stops the timer. The glide must finish before the parameters
        // below are set, or its later steps could move them again.
        while (processor.isTimerRunning())
            processor.timerCallback();
    }
    // The IDs must be among those handed to parseoptions, because getParameter returns null for an
    // unknown one. getValueForText gives the normalised value that setValueNotifyingHost expects.
    for (const auto& id : options.parameterorder)
    {
        auto* param = processor.parameters.getParameter (id);
        param->setValueNotifyingHost (param->getValueForText (options.parametertexts[id]));
    }

    // A negative phase means none was asked for; 0 is a real setting.
    if (options.phase >= 0.0)
        processor.phase = options.phase;

    // The bar needs a terminal on stderr and more than five seconds of audio, which is over 240000
    // samples at 48000 Hz.
    const bool showprogress = ! options.quiet && isatty (STDERR_FILENO) && length > rate * 5.0;
    rendertrace trace;
    // Works in place: the buffer that held the input is the one written out below. The trace is
    // passed only when a plot is wanted.
    const auto stats = renderbuffer (processor, audio, rate, options.blocksize, options.plotfile.isNotEmpty() ? &trace : nullptr,
                                     showprogress ? std::function<void (double)> (drawprogress) : nullptr);
    if (showprogress)
        std::fprintf (stderr, "\n");

    if (! writewav (outfile, audio, rate, options.bits, error))
        return fail (error);

    if (options.plotfile.isNotEmpty() && ! writeplot (trace, cwd.getChildFile (options.plotfile), infile.getFileName() + " through Okavel", error))
        return fail (error);

    // Taken after the render, so the blob holds the processor as the options and the run left it.
    if (options.savestatefile.isNotEmpty())
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        if (! cwd.getChildFile (options.savestatefile).replaceWithData (blob.getData(), blob.getSize()))
            return fail ("cannot write state file " + options.savestatefile);
    }

    if (! options.quiet)
    {
        // An amplitude of 0.5 reads -6.0 dBFS. Zero has no finite logarithm and gets its own text.
        auto db = [] (double v) { return v > 0 ? juce::String (20.0 * std::log10 (v), 1) + " dBFS" : juce::String ("-inf dBFS"); };
        std::printf ("%s -> %s\n", infile.getFileName().toRawUTF8(), outfile.getFileName().toRawUTF8());
        std::printf ("  duration     %.2f s, %d ch, %.0f Hz\n", stats.seconds, channels, rate);
        std::printf ("  input        peak %s, RMS %s\n", db (stats.peakin).toRawUTF8(), db (stats.rmsin).toRawUTF8());
        std::printf ("  output       peak %s, RMS %s\n", db (stats.peakout).toRawUTF8(), db (stats.rmsout).toRawUTF8());
        std::printf ("  sub level    mean oscillator amplitude %.4f\n", stats.submean);
        // The lower bound avoids dividing by zero when the clock measured no time. Ten seconds
        // rendered in 0.05 s print as 200x.
        std::printf ("  time         %.3f s, %.0fx realtime\n", stats.elapsed, stats.seconds / std::max (stats.elapsed, 1e-9));
    }
    return 0;
}
