// okavel-render: runs audio files through the plug-in's own processor.
#include <cmath>
#include <cstdio>
#include <unistd.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include "audiowriter.h"
#include "destination.h"
#include "inputfile.h"
#include "options.h"
#include "plot.h"
#include "plugin/parameters.h"
#include "presetfile.h"
#include "presetlibrary.h"
#include "rendersession.h"
#include "statefile.h"

namespace
{
    // Returns the exit code, so main can write `return fail (...)`. Leaving main that way runs the
    // destructors of the destinations, which remove temporary files not yet published.
    int fail (const juce::String& message)
    {
        std::fprintf (stderr, "okavel-render: %s\n", message.toRawUTF8());
        return 1;
    }

    // Reads the current values from the processor, so after configure() the column shows what the
    // other options on the command line lead to.
    void listparams (OkavelAudioProcessor& p)
    {
        std::printf ("%-10s %-18s %-10s %-10s %s\n", "ID", "name", "default", "current", "takes");
        for (const auto& row : parametertable)
        {
            auto* param = p.parameters().getParameter (row.id);
            std::printf ("%-10s %-18s %-10s %-10s %s\n", row.id, param->getName (100).toRawUTF8(),
                         param->getText (param->getDefaultValue(), 100).toRawUTF8(), param->getCurrentValueAsText().toRawUTF8(),
                         acceptedvalues (row).toRawUTF8());
        }
    }

    // What tells one render from another: the program and preset chosen and every parameter
    // away from its default, as host texts ("program 3 (Deep), preset tight-kick, freq 55hz,
    // wet 0.300"); or "defaults".
    juce::String settings (OkavelAudioProcessor& p, const renderoptions& options)
    {
        juce::StringArray parts;
        // options.program counts from 1, with 0 for none given, while the processor counts from 0.
        if (options.program > 0)
            parts.add ("program " + juce::String (options.program) + " (" + p.getProgramName (options.program - 1) + ")");
        if (options.presetfile.isNotEmpty())
            parts.add ("preset " + presetname (options.presetfile));
        if (options.gaindb != 0.0)
            parts.add ("gain " + juce::String (options.gaindb, 1) + " dB");
        for (const auto& row : parametertable)
        {
            auto* param = p.parameters().getParameter (row.id);
            if (param->getValue() != param->getDefaultValue())
                parts.add (juce::String (row.id) + " " + param->getCurrentValueAsText());
        }
        return parts.isEmpty() ? juce::String ("defaults") : parts.joinIntoString (", ");
    }

    // An amplitude of 0.5 gives "-6.0 dBFS". Zero is handled apart because its logarithm is
    // infinite.
    juce::String dbfs (double amplitude)
    {
        return amplitude > 0 ? juce::String (20.0 * std::log10 (amplitude), 1) + " dBFS" : juce::String ("-inf dBFS");
    }

    // Rounds to whole seconds and never shows a negative time: 75.4 becomes "1:15".
    juce::String clock (double seconds)
    {
        const int s = (int) std::lround (std::max (0.0, seconds));
        return juce::String (s / 60) + ":" + juce::String (s % 60).paddedLeft ('0', 2);
    }

    // Elapsed time and an estimate of the time left, from the rate so far.
    std::function<void (double)> progressbar()
    {
        // The start time is captured by value, so the returned function carries its own clock and
        // timing begins when progressbar() is called, not at the first report.
        const auto started = juce::Time::getMillisecondCounterHiRes();
        return [started] (double fraction) {
            constexpr int width = 40;
            // `fraction` must stay within 0 to 1, or one of the two bar lengths below goes
            // negative before its cast to size_t. At 0.25 the bar has 10 of 40 marks.
            const int filled = (int) (fraction * width);
            const double elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
            // After 10 s at a quarter done, 10 * 0.75 / 0.25 gives 30 s left. At 0 there is no
            // rate to go by, so a question mark stands in.
            const auto left = fraction > 0.0 ? clock (elapsed * (1.0 - fraction) / fraction) : juce::String ("?");
            std::fprintf (stderr, "\r[%s%s] %3d%%  %s elapsed, %s left ", std::string ((size_t) filled, '#').c_str(),
                          std::string ((size_t) (width - filled), '.').c_str(), (int) (fraction * 100.0), clock (elapsed).toRawUTF8(),
                          left.toRawUTF8());
            // The line ends without a newline, so that the next carriage return can overwrite it,
            // and is therefore flushed by hand.
            std::fflush (stderr);
        };
    }

    void warn (const juce::String& message) { std::fprintf (stderr, "okavel-render: warning: %s\n", message.toRawUTF8()); }

    juce::String seconds (juce::int64 frames, double rate) { return juce::String ((double) frames / rate, 2) + " s"; }

    // Builds every output of the run and refuses, before any work, one that cannot be
    // written in place or that would overwrite the input or another output.
    bool planoutputs (const renderoptions& options, juce::OwnedArray<destination>& outputs, juce::String& error)
    {
        // The audio output must be added first, since main takes outputs[0] for it. The role texts
        // also serve as keys for outputfor(), so a change here must be made there as well.
        outputs.add (new destination (options.output, "output", options.overwrite));
        if (options.plotfile.isNotEmpty())
            outputs.add (new destination (options.plotfile, "plot", options.overwrite));
        if (options.savestatefile.isNotEmpty())
            outputs.add (new destination (options.savestatefile, "state file", options.overwrite));
        // Every path is checked by itself before any are compared, so an unusable path is reported
        // ahead of a clash.
        for (auto* d : outputs)
            if (! d->check (error))
                return false;
        return checkdistinct (options.input, outputs, error);
    }

    // The format the output's name asks for and a sample size it holds.
    bool planformat (const renderoptions& options, const destination& audioout, outputformat& format, int& bits, juce::String& error)
    {
        if (! formatfromname (options.output, ! audioout.seekable(), format, error))
            return false;
        // 0 means that no sample size was asked for. The default goes through checkbits() like a
        // size the user gave.
        bits = options.bits != 0 ? options.bits : defaultbits (format);
        return checkbits (format, bits, error);
    }

    // Everything the command line sets on the plug-in before it renders, in the order a user
    // would do it in a host: state, program, preset, parameters, then the oscillator's phase.
    bool configure (OkavelAudioProcessor& processor, const renderoptions& options, juce::String& error)
    {
        // Later steps override earlier ones, so a parameter given by name wins over the preset,
        // program or state. measuretail() calls this on a second processor and depends on getting
        // the same setup, so anything that shapes the sound belongs here.
        if (options.statefile.isNotEmpty() && ! loadstatefile (processor, options.statefile, error))
            return false;
        if (options.program > 0)
        {
            // No host message loop here: run the glide to its end at once.
            processor.setCurrentProgram (options.program - 1);
            while (processor.programs().gliding())
                processor.programs().glidestep();
        }
        if (options.presetfile.isNotEmpty() && ! loadpreset (processor, options.presetfile, error))
            return false;
        // Follows parameterorder, not the order of the map. Each id in it needs an entry in
        // parametervalues, because at() throws otherwise, and the values are in the host's 0 to 1
        // range.
        for (const auto& id : options.parameterorder)
            processor.parameters().getParameter (id)->setValueNotifyingHost (options.parametervalues.at (id));
        // A negative phase means none was given, so 0 remains a phase the user can ask for.
        if (options.phase >= 0.0)
            processor.setsubphase (options.phase);
        return true;
    }

    tailplan plantail (const renderoptions& options, double rate)
    {
        tailplan tail;
        tail.untilquiet = options.tailauto;
        // For an automatic tail this is the upper limit, otherwise the exact length: 2.5 s at
        // 48000 Hz is 120000 frames.
        tail.frames = (juce::int64) std::llround ((options.tailauto ? tailcap : options.tailseconds) * rate);
        // Turns decibels into a linear amplitude, as a level of -60 dB would become 0.001.
        tail.floor = (float) std::pow (10.0, tailfloordb / 20.0);
        tail.quietframes = (juce::int64) std::llround (tailquiet * rate);
        return tail;
    }

    // How long a tail until quiet turns out, found by rendering it once without writing, for
    // an output that needs its length first: a plot, or a header sent down a pipe before the
    // audio. The same settings and blocks give the same samples, so the real render, told
    // this length, stops where this one did.
    bool measuretail (const renderoptions& options, inputaudio& input, tailplan& tail, float gain, juce::String& error)
    {
        // A processor of its own, so that the one for the real render does not start with the
        // sound of this pass still in it.
        OkavelAudioProcessor measurer;
        if (! configure (measurer, options, error))
            return false;
        renderstats stats;
        // The null entries leave out the writer, the plot and the progress display; only the
        // statistics of this pass are wanted.
        renderjob job { *input.reader, input.frames, options.blocksize, nullptr, tail, gain, nullptr, nullptr };
        if (! renderstream (measurer, job, stats, error))
            return false;
        // A fresh plan drops the search for quiet along with its settings and keeps only the
        // length found.
        tail = tailplan {};
        tail.frames = stats.tailframes;
        return true;
    }

    const char* tailnote (const renderoptions& options, const renderstats& stats, double rate)
    {
        if (! options.tailauto)
            return "";
        // The limit is worked out again from the options, because measuretail() may have replaced
        // the plan in main with the measured length. A tail that reached the limit was cut; a
        // shorter one ended in quiet.
        return stats.tailframes >= plantail (options, rate).frames ? " (auto: cut at its limit, still sounding)" : " (auto: until quiet)";
    }

    // "--gain -1.3": the output gain that brings a peak of `peakdb` (at `gaindb`) under full scale.
    juce::String gainunderfullscale (double peakdb, double gaindb)
    {
        // The margin of 0.05 covers the rounding of the peak, and floor() rounds towards less
        // gain. A peak of 1.2 dB at a gain of 0 gives -1.25, which becomes -1.3.
        return "--gain " + juce::String (std::floor ((gaindb - peakdb - 0.05) * 10.0) / 10.0, 1);
    }

    // Null means that the run has no such output. main follows the result without a test only for
    // the audio output, which is always planned, and for the plot when a plot file was given.
    destination* outputfor (juce::OwnedArray<destination>& outputs, const juce::String& role)
    {
        for (auto* d : outputs)
            if (d->role() == role)
                return d;
        return nullptr;
    }

    // The summary goes to stdout unless an output does.
    FILE* summarystream (const juce::OwnedArray<destination>& outputs)
    {
        // Comparing identities also catches standard output reached under another name, such as
        // /dev/stdout, where the summary would end up inside the audio.
        const auto stdoutid = destination::identify ("-");
        for (auto* d : outputs)
            if (d->name() == "-" || (stdoutid.exists && d->id().sameas (stdoutid)))
                return stderr;
        return stdout;
    }
}

int main (int argc, char* argv[])
{
    // Declared before the processor and so destroyed after it: JUCE has to be running for as long
    // as the plug-in exists.
    const juce::ScopedJuceInitialiser_GUI juce;
    OkavelAudioProcessor processor;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    renderoptions options;
    juce::String error;
    if (! parseoptions (args, options, error))
        return fail (error);
    if (options.help)
    {
        std::printf ("%s", usage().toRawUTF8());
        return 0;
    }
    if (options.version)
    {
        std::printf ("okavel-render %s\n", JucePlugin_VersionString);
        return 0;
    }
    if (options.listpresets)
    {
        std::printf ("%s", presetlist().toRawUTF8());
        return 0;
    }
    if (options.listparams)
    {
        // Lists after applying the options, and returns before an input or output is looked at, so
        // neither is needed.
        if (! configure (processor, options, error))
            return fail (error);
        listparams (processor);
        return 0;
    }

    // Must come before the first open(), or a signal could leave a named temporary behind.
    destination::installsignalcleanup();

    inputaudio input;
    if (! openinput (options.input, input, error))
        return fail (error);
    auto& reader = *input.reader;
    const int channels = (int) reader.numChannels;
    const double rate = reader.sampleRate;

    juce::OwnedArray<destination> outputs;
    if (! planoutputs (options, outputs, error))
        return fail (error);

    outputformat format = outputformat::wav;
    int bits = 0;
    // Uses the first output's seekable(), which is known from construction, so the format is
    // settled before anything is opened.
    if (! planformat (options, *outputs[0], format, bits, error))
        return fail (error);
    if (! configure (processor, options, error))
        return fail (error);
    for (auto* d : outputs)
        if (! d->checkreplace (error))
            return fail (error);

    // A gain of -6 dB becomes a factor of about 0.501, and 0 dB exactly 1.
    const auto gain = (float) std::pow (10.0, options.gaindb / 20.0);
    auto tail = plantail (options, rate);
    // The extra pass doubles the rendering work, so it runs only where the length must be known
    // first. With a seekable output and no plot, the header can be corrected after the tail has
    // ended.
    if (tail.untilquiet && (options.plotfile.isNotEmpty() || ! outputs[0]->seekable()) && ! measuretail (options, input, tail, gain, error))
        return fail (error);

    // Opening waits until all the refusals above and the measuring pass are over, so a mistake in
    // the options creates no temporary file and sends nothing to a pipe.
    for (auto* d : outputs)
        if (! d->open (error))
            return fail (error);

    const auto infilename = juce::File::getCurrentWorkingDirectory().getChildFile (options.input).getFileName();
    if (input.headerlies())
        warn (infilename + "'s header promises " + juce::String (input.promised) + " frames but the file holds " + juce::String (input.frames) + " ("
              + seconds (input.frames, rate) + "); rendering what is there");

    auto& audioout = *outputfor (outputs, "output");
    renderstats stats;
    {
        // With an automatic tail that was not measured, the frame count passed is an upper bound;
        // that happens only on seekable outputs, whose header is rewritten at the end.
        auto writer = createaudiowriter (audioout, format, rate, channels, bits, input.frames + tail.frames);
        if (writer == nullptr)
            return fail ("cannot create a " + juce::String (bits) + "-bit " + formatname (format) + " writer for \"" + options.output + "\"");

        std::unique_ptr<plotsummary> plot;
        if (options.plotfile.isNotEmpty())
            plot = std::make_unique<plotsummary> (rate, input.frames + tail.frames);

        // Shown only on a terminal, since carriage returns would clutter a log, and only for
        // inputs longer than five seconds. A null function in the job stands for no display.
        const bool showprogress = ! options.quiet && isatty (STDERR_FILENO) && (double) input.frames > rate * 5.0;
        renderjob job { reader, input.frames, options.blocksize, writer.get(), tail, gain, plot.get(), showprogress ? progressbar() : nullptr };
        const bool rendered = renderstream (processor, job, stats, error);
        // Ends the progress line, so that later messages start on a line of their own.
        if (showprogress)
            std::fprintf (stderr, "\n");
        writer.reset(); // writes the final header
        // Asked after the writer is gone, because its last writes can fail as well. It comes
        // before the render's own result because it names the system's reason, such as a full
        // disk.
        if (audioout.writeerror().isNotEmpty())
            return fail (audioout.writeerror());
        if (! rendered)
            return fail (error);

        if (plot != nullptr)
        {
            auto& plotout = *outputfor (outputs, "plot");
            const auto title = infilename + " through Okavel: " + settings (processor, options);
            const auto levels =
                "input peak " + dbfs (stats.peakin) + ", output peak " + dbfs (stats.peakout) + ", mean oscillator amplitude " + dbfs (stats.submean);
            // Reports a failure here only when the stream has no error of its own; a write error
            // is left to finish(), which gives its reason.
            if (! writeplot (*plot, plotout.stream(), title, levels) && plotout.writeerror().isEmpty())
                return fail ("cannot encode plot \"" + options.plotfile + "\"");
        }
    }

    if (auto* stateout = outputfor (outputs, "state file"))
    {
        // Taken from the processor that rendered, so the saved state matches the settings the
        // audio was made with.
        const auto blob = statefilebytes (processor);
        // The result may be ignored: the destination remembers a failed write and finish() reports
        // it.
        stateout->stream().write (blob.getData(), blob.getSize());
    }

    // Every output is complete and on disk before any replaces an existing file.
    for (auto* d : outputs)
        if (! d->finish (error))
            return fail (error);
    // Reached only when every finish() has succeeded. If a rename fails here, the outputs not yet
    // published remove their temporaries as main returns.
    for (auto* d : outputs)
        if (! d->publish (error))
            return fail (error);

    const auto clipped = stats.totalclipped();
    if (clipped > 0)
    {
        juce::StringArray perchannel;
        for (auto n : stats.clipped)
            perchannel.add (juce::String (n));
        const double peakdb = 20.0 * std::log10 (stats.peakout);
        // A warning, not a failure: the output stays published and the exit code is still 0. The
        // advice depends on the format, because a WAV can keep its name with 32 bits while the
        // others need a new one.
        warn (juce::String (clipped) + " samples clipped in the " + juce::String (bits)
              + "-bit output (per channel: " + perchannel.joinIntoString (", ") + "); it peaks at +" + juce::String (peakdb, 1)
              + " dBFS: lower the level with " + gainunderfullscale (peakdb, options.gaindb)
              + (format == outputformat::wav ? " or use --bits 32" : " or write a .wav with --bits 32"));
    }

    // Quiet drops the summary and the progress display, but the warnings above still appear.
    if (! options.quiet)
    {
        auto* out = summarystream (outputs);
        std::fprintf (out, "%s -> %s\n", infilename.toRawUTF8(), options.output.toRawUTF8());
        std::fprintf (out, "  duration     %.2f s, %d ch, %.0f Hz\n", stats.seconds, channels, rate);
        if (options.tailauto || options.tailseconds > 0.0)
            std::fprintf (out, "  tail         %s after the input%s\n", seconds (stats.tailframes, rate).toRawUTF8(),
                          tailnote (options, stats, rate));
        if (options.gaindb != 0.0)
            std::fprintf (out, "  gain         %+.1f dB on the output\n", options.gaindb);
        if (input.headerlies())
            std::fprintf (out, "  input header wrong: promised %lld frames, the file holds %lld\n", (long long) input.promised,
                          (long long) input.frames);
        std::fprintf (out, "  input        peak %s, RMS %s\n", dbfs (stats.peakin).toRawUTF8(), dbfs (stats.rmsin).toRawUTF8());
        std::fprintf (out, "  output       peak %s, RMS %s\n", dbfs (stats.peakout).toRawUTF8(), dbfs (stats.rmsout).toRawUTF8());
        if (clipped > 0)
            std::fprintf (out, "  clipped      %lld samples\n", (long long) clipped);
        std::fprintf (out, "  sub level    mean oscillator amplitude %s\n", dbfs (stats.submean).toRawUTF8());
        // The lower bound on the elapsed time avoids a division by zero. Sixty seconds of audio
        // rendered in half a second shows as 120x.
        std::fprintf (out, "  time         %.3f s, %.0fx realtime\n", stats.elapsed, stats.seconds / std::max (stats.elapsed, 1e-9));
    }
    return 0;
}
