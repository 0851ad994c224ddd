#include "options.h"

#include "plugin/parameters.h"
#include "plugin/programbank.h"

namespace
{
    bool startswithnumber (juce::String t)
    {
        t = t.trim();
        if (t.startsWithChar ('+') || t.startsWithChar ('-'))
            t = t.substring (1);
        if (t.startsWithChar ('.'))
            t = t.substring (1);
        return t.isNotEmpty() && juce::CharacterFunctions::isDigit (t[0]);
    }
}

bool readablevalue (const juce::String& id, const juce::String& text)
{
    const auto t = text.trim().toLowerCase();
    for (const auto& row : parametertable)
    {
        if (id != row.id)
            continue;
        if (row.isswitch())
            return juce::StringArray { "on", "off", "1", "0", "yes", "no", "true", "false" }.contains (t);
        // The end of the range that has a name ("Off") reads by that name.
        if (row.portunits.namedlabel != nullptr && t == juce::String (row.portunits.namedlabel).toLowerCase())
            return true;
    }
    return startswithnumber (t);
}

juce::String usage()
{
    const auto text = "usage: okavel-render IN OUT [options]\n"
                      "       okavel-render --list-params\n"
                      "\n"
                      "  IN is a WAV, AIFF or FLAC file. OUT, --plot and --save-state take a file (written\n"
                      "  beside it under a temporary name and renamed over it only when complete, keeping\n"
                      "  an existing file's mode; a symlink is written through), a device such as /dev/null,\n"
                      "  a FIFO, or - for standard output. A folder, the input, or one file named twice is\n"
                      "  refused before any work; a failed run leaves existing files as they were.\n"
                      "\n"
                      "  --<id> VALUE       set a parameter as typed into a host: --freq 45hz --threshold -20db\n"
                      "                     --attack 120ms --release 600 --lowpass 2k --monitor on --dry 1 --wet 0.3\n"
                      "  --program N        select program N (1-{programs}) before rendering\n"
                      "  --state FILE       load a saved state first (at most 1 MB); a state the plug-in\n"
                      "                     rejects is an error\n"
                      "  --save-state FILE  write the state after rendering, as plain text: the plug-in's\n"
                      "                     state without the zero byte it ends with for hosts; --state adds\n"
                      "                     the byte back, and accepts files that have it\n"
                      "  --block N          block size (default 512)\n"
                      "  --phase P          start the sub-oscillator at phase P (0 <= P < 1 cycles), to line up\n"
                      "                     with a bounce from a host whose instance has been running\n"
                      "  --bits 16|24|32    output sample format (default 32-bit float); 16 and 24 bits\n"
                      "                     count and report clipped samples\n"
                      "  --plot FILE.png    draw waveforms, envelope and low-frequency spectrum\n"
                      "  --quiet            no progress bar and no summary\n"
                      "  --list-params      print parameter IDs, names, defaults and value texts\n"
                      "  --version          print the version (the plug-in's own) and exit\n";
    return juce::String (text).replace ("{programs}", juce::String (programcount));
}

bool parseoptions (const juce::StringArray& args, const juce::StringArray& parameterids, renderoptions& o, juce::String& error)
{
    juce::StringArray positional;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        if (! arg.startsWith ("--") || arg == "--")
        {
            positional.add (arg);
            continue;
        }

        const auto name = arg.substring (2);
        if (name == "list-params")
        {
            o.listparams = true;
            continue;
        }
        if (name == "quiet")
        {
            o.quiet = true;
            continue;
        }
        if (name == "help")
        {
            o.help = true;
            continue;
        }
        if (name == "version")
        {
            o.version = true;
            continue;
        }

        if (i + 1 >= args.size())
        {
            error = "option " + arg + " needs a value";
            return false;
        }
        const auto value = args[++i];

        auto wholenumber = [&] (int low, int high, int& into) {
            if (! value.containsOnly ("0123456789") || value.isEmpty() || value.getLargeIntValue() < low || value.getLargeIntValue() > high)
            {
                error =
                    "option " + arg + " takes a whole number from " + juce::String (low) + " to " + juce::String (high) + ", not \"" + value + "\"";
                return false;
            }
            into = value.getIntValue();
            return true;
        };

        if (name == "block")
        {
            if (! wholenumber (1, 65536, o.blocksize))
                return false;
        }
        else if (name == "program")
        {
            if (! wholenumber (1, programcount, o.program))
                return false;
        }
        else if (name == "bits")
        {
            if (value != "16" && value != "24" && value != "32")
            {
                error = "option --bits takes 16, 24 or 32, not \"" + value + "\"";
                return false;
            }
            o.bits = value.getIntValue();
        }
        else if (name == "phase")
        {
            const double p = value.getDoubleValue();
            if (! value.containsOnly ("0123456789.eE-+") || value.isEmpty() || ! (p >= 0.0 && p < 1.0))
            {
                error = "option --phase takes a number from 0 up to (not including) 1, not \"" + value + "\"";
                return false;
            }
            o.phase = p;
        }
        else if (name == "state")
            o.statefile = value;
        else if (name == "save-state")
            o.savestatefile = value;
        else if (name == "plot")
            o.plotfile = value;
        else if (parameterids.contains (name))
        {
            if (! readablevalue (name, value))
            {
                error = "value \"" + value + "\" for --" + name + " does not read as a value";
                return false;
            }
            o.parametertexts.set (name, value);
            o.parameterorder.addIfNotAlreadyThere (name);
        }
        else
        {
            error = "unknown option or parameter ID: " + arg;
            return false;
        }
    }

    if (o.listparams || o.help || o.version)
        return true;
    if (positional.size() != 2)
    {
        error = positional.size() < 2 ? "missing IN or OUT file (see --help)" : "too many file names: " + positional.joinIntoString (" ");
        return false;
    }
    o.input = positional[0];
    o.output = positional[1];
    return true;
}
