#include "options.h"

#include <cmath>

#include "plugin/parameters.h"
#include "plugin/programbank.h"

namespace
{
    // "45hz" as 45 and "hz"; false unless the text is a decimal number (no sign but minus,
    // no "inf" or "nan", no hexadecimal), optionally followed by a word.
    bool numberandword (const juce::String& text, double& number, juce::String& word)
    {
        const auto t = text.trim().toLowerCase();
        int i = 0;
        auto digits = [&] {
            const int from = i;
            while (juce::CharacterFunctions::isDigit (t[i]))
                ++i;
            return i - from;
        };
        if (t[i] == '-')
            ++i;
        int count = digits();
        if (t[i] == '.')
        {
            ++i;
            count += digits();
        }
        if (count == 0)
            return false;
        if (t[i] == 'e')
        {
            const int mark = i++;
            if (t[i] == '-' || t[i] == '+')
                ++i;
            if (digits() == 0)
                i = mark;
        }
        number = t.substring (0, i).getDoubleValue();
        word = t.substring (i).trim();
        return std::isfinite (number);
    }

    const parameterfacts* findparameter (const juce::String& id)
    {
        for (const auto& row : parametertable)
            if (id == row.id)
                return &row;
        return nullptr;
    }

    juce::String unitword (const parameterfacts& row) { return juce::String (row.portunits.unituri).fromLastOccurrenceOf ("#", false, false); }
    bool isgain (const parameterfacts& row) { return unitword (row) == "coef"; }

    juce::String unitname (const parameterfacts& row)
    {
        const auto word = unitword (row);
        return word == "hz" ? "Hz" : word == "db" ? "dB" : word;
    }

    juce::String number (float x) { return x == std::round (x) ? juce::String ((juce::int64) x) : juce::String (x); }

    const juce::StringArray switchon { "on", "1", "yes", "true" }, switchoff { "off", "0", "no", "false" };

    // Exact conversions the host texts do not offer: a gain in decibels or percent. The
    // float is computed the obvious way, so -6db is (float) 10^(-6/20).
    bool readgain (const juce::String& word, double x, float& value)
    {
        if (word == "db" && x <= 0.0)
            value = (float) std::pow (10.0, x / 20.0);
        else if (word == "%" && x >= 0.0 && x <= 100.0)
            value = (float) (x / 100.0);
        else
            return false;
        return true;
    }
}

juce::String acceptedvalues (const parameterfacts& row)
{
    if (row.isswitch())
        return "on or off (also " + switchon.joinIntoString ("/") + ", " + switchoff.joinIntoString ("/") + ")";
    const auto& units = row.portunits;
    auto text = number (units.minimum) + " to " + number (units.maximum);
    if (isgain (row))
        return text + " (N, N% up to 100%, Ndb up to 0db; 0 is also -inf db or off)";
    text << " " << unitname (row) << " (N";
    for (const auto& word : juce::StringArray::fromTokens (row.textunits, false))
        text << ", N" << word;
    text << ")";
    if (units.namedlabel != nullptr)
        text << " or " << juce::String (units.namedlabel).toLowerCase();
    return text;
}

bool readvalue (const parameterfacts& row, const juce::String& text, float& value, juce::String& error)
{
    const auto t = text.trim().toLowerCase();
    const auto& units = row.portunits;
    double x = 0.0;
    juce::String word;
    bool valid = false;
    if (row.isswitch())
    {
        // Read here rather than by the host text, which takes "no" for on.
        valid = switchon.contains (t) || switchoff.contains (t);
        value = switchon.contains (t) ? 1.0f : 0.0f;
    }
    else if (units.namedlabel != nullptr && t == juce::String (units.namedlabel).toLowerCase())
    {
        valid = true;
        value = row.fromtext (text);
    }
    else if (isgain (row) && (t == "off" || t.removeCharacters (" ") == "-infdb"))
    {
        valid = true;
        value = 0.0f;
    }
    else if (numberandword (t, x, word))
    {
        double scale = 1.0;
        if (word.startsWith ("k"))
            scale = 1000.0;
        const bool hostform = word.isEmpty() || juce::StringArray::fromTokens (row.textunits, false).contains (word);
        if (hostform && x * scale >= (double) units.minimum && x * scale <= (double) units.maximum)
        {
            valid = true;
            value = row.fromtext (text);
        }
        else if (isgain (row))
            valid = readgain (word, x, value);
    }
    if (! valid)
        error = "--" + juce::String (row.id) + " " + text + ": " + row.name + " takes " + acceptedvalues (row);
    return valid;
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
                      "  --<id> VALUE       set a parameter in its own unit, bare or with the unit, as a host's\n"
                      "                     text entry takes it: --freq 45hz --threshold -20db --attack 120ms\n"
                      "                     --release 600 --lowpass 2k --monitor on; --threshold and --lowpass\n"
                      "                     also take off. --dry and --wet take a gain from 0 to 1, a percentage\n"
                      "                     (--wet 50%) or decibels (--dry -6db; -inf db or off for 0). A value\n"
                      "                     out of range or in another form is refused, naming the range and\n"
                      "                     forms, which --list-params also lists; the ends are in range\n"
                      "  --program N        select program N (1-{programs}) before rendering\n"
                      "  --state FILE       load a saved state first (at most 1 MB); a state the plug-in\n"
                      "                     rejects is an error\n"
                      "  --preset FILE      load preset text (one line, as the editor's Copy preset writes it)\n"
                      "                     into the program, after --state and --program and before the\n"
                      "                     parameters given; text the plug-in rejects, or a value outside\n"
                      "                     0 to 1, is an error. The presets that come with Okavel are in\n"
                      "                     /usr/share/okavel/presets\n"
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

bool parseoptions (const juce::StringArray& args, renderoptions& o, juce::String& error)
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
        const auto& value = args[++i];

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
        else if (name == "preset")
            o.presetfile = value;
        else if (name == "save-state")
            o.savestatefile = value;
        else if (name == "plot")
            o.plotfile = value;
        else if (const auto* row = findparameter (name))
        {
            float normalised = 0.0f;
            if (! readvalue (*row, value, normalised, error))
                return false;
            o.parametervalues[name] = normalised;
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
