/*
 * Turns the arguments of okavel-render into a renderoptions, or into one error message at the
 * first mistake. parseoptions walks the arguments once from left to right, checks its own options
 * itself or through parsetail and parseoutputgain, and looks up other names in parametertable. The
 * row found there drives both readvalue, which checks the text and yields the normalised float,
 * and acceptedvalues, which words the range for messages, so the two must stay in step.
 * numberandword splits number from unit for the tail, the gain and parameter values. Files are
 * only named here, not opened.
 */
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
        // Lower-casing here means the word comes back in lower case, so callers compare it with
        // "db", "s" or "k" and still accept "-6 dB".
        const auto t = text.trim().toLowerCase();
        int i = 0;
        // Moves i past a run of digits and returns how many there were. At the end of the text
        // t[i] is the terminating zero, which is no digit, so the loop stops there.
        auto digits = [&] {
            const int from = i;
            while (juce::CharacterFunctions::isDigit (t[i]))
                ++i;
            return i - from;
        };
        if (t[i] == '-')
            ++i;
        // Counts digits on both sides of the point together, so "5." and ".5" are numbers, while
        // "-", "." and "off" have none and are refused.
        int count = digits();
        if (t[i] == '.')
        {
            ++i;
            count += digits();
        }
        if (count == 0)
            return false;
        // An "e" belongs to the number only if digits follow it. "1e3" is read whole as 1000; for
        // "5e" the index goes back to the "e", giving 5 and the word "e", which the caller can
        // then refuse as a unit.
        if (t[i] == 'e')
        {
            const int mark = i++;
            if (t[i] == '-' || t[i] == '+')
                ++i;
            if (digits() == 0)
                i = mark;
        }
        // For "-20 db" i is 3 here: the number is -20 and the trimmed rest is "db". Both outputs
        // are written before the last check, so they mean something only when the result is true.
        number = t.substring (0, i).getDoubleValue();
        word = t.substring (i).trim();
        // The grammar above lets through exponents too large for a double; "1e999" becomes
        // infinity and is refused here.
        return std::isfinite (number);
    }

    // The match is exact and case-sensitive. The result points into parametertable itself, or is
    // null for an unknown ID, which parseoptions relies on to report an unknown option.
    const parameterfacts* findparameter (const juce::String& id)
    {
        for (const auto& row : parametertable)
            if (id == row.id)
                return &row;
        return nullptr;
    }

    // The part of the unit URI after its last "#", so one ending in "#hz" gives "hz". Gains are
    // recognised by this word alone, and that decides which extra forms readvalue accepts.
    juce::String unitword (const parameterfacts& row) { return juce::String (row.portunits.unituri).fromLastOccurrenceOf ("#", false, false); }
    bool isgain (const parameterfacts& row) { return unitword (row) == "coef"; }

    // Spelling for messages only; tests use unitword, whose case is left as the table has it.
    juce::String unitname (const parameterfacts& row)
    {
        const auto word = unitword (row);
        return word == "hz" ? "Hz" : word == "db" ? "dB" : word;
    }

    // Prints whole values without a decimal part, so a range reads "20 to 100" and not "20.0 to
    // 100.0"; 0.5 stays "0.5".
    juce::String number (float x) { return x == std::round (x) ? juce::String ((juce::int64) x) : juce::String (x); }

    // Entries must be lower case, because readvalue looks up the lower-cased text. acceptedvalues
    // prints the same lists, so a word added here also appears in the messages.
    const juce::StringArray switchon { "on", "1", "yes", "true" }, switchoff { "off", "0", "no", "false" };

    // Exact conversions the host texts do not offer: a gain in decibels or percent. The
    // float is computed the obvious way, so -6db is (float) 10^(-6/20).
    bool readgain (const juce::String& word, double x, float& value)
    {
        // Decibels stop at 0 and percent at 100 because both equal a gain of 1. -6 gives about
        // 0.501, 0 db gives 1 and 50% gives 0.5. Any other word or range returns false and leaves
        // value untouched.
        if (word == "db" && x <= 0.0)
            value = (float) std::pow (10.0, x / 20.0);
        else if (word == "%" && x >= 0.0 && x <= 100.0)
            value = (float) (x / 100.0);
        else
            return false;
        return true;
    }
}

// The output's length and level: --tail, --gain, and the hint for a number typed with a
// decimal comma, which every numeric option's message gives.
namespace
{
    // "; write a decimal number with a point: 45.5" when `text` is a number written with a
    // decimal comma, as many locales write it; empty otherwise.
    juce::String decimalcommahint (const juce::String& text)
    {
        const auto t = text.trim();
        double x = 0.0;
        juce::String word;
        // Exactly one comma is required, so "1,000,000" gets no hint. The text must also read as a
        // number once the comma is a point: "45,5hz" passes as "45.5hz", while "a,b" does not. x
        // and word are filled only because the call needs them.
        if (t.indexOfChar (',') < 0 || t.indexOfChar (',') != t.lastIndexOfChar (',') || ! numberandword (t.replaceCharacter (',', '.'), x, word))
            return {};
        return "; write a decimal number with a point: " + t.replaceCharacter (',', '.');
    }

    // Each limit serves both the test and the message. The messages cast them to int, so a
    // fractional limit would be printed cut short.
    constexpr double longesttail = 600.0, lowestgain = -96.0, highestgain = 24.0;

    bool parsetail (const juce::String& value, renderoptions& o, juce::String& error)
    {
        double x = 0.0;
        juce::String word;
        // Tested before the number, since "auto" has no digits and numberandword would refuse it.
        // tailseconds keeps its earlier value, so whoever reads the options must look at tailauto
        // first.
        if (value.trim().toLowerCase() == "auto")
        {
            o.tailauto = true;
            return true;
        }
        if (numberandword (value, x, word) && (word.isEmpty() || word == "s") && x >= 0.0 && x <= longesttail)
        {
            // Clears an earlier "auto", so the last --tail given decides: "--tail auto --tail
            // 2.5s" ends with tailauto false and tailseconds 2.5.
            o.tailauto = false;
            o.tailseconds = x;
            return true;
        }
        error = "option --tail takes seconds from 0 to " + juce::String ((int) longesttail) + " (N, Ns) or auto, not \"" + value + "\""
                + decimalcommahint (value);
        return false;
    }

    bool parseoutputgain (const juce::String& value, renderoptions& o, juce::String& error)
    {
        double x = 0.0;
        juce::String word;
        // A bare number counts as decibels, so "-6" and "-6db" both store -6.0. The value stays in
        // decibels; it is not turned into a factor here.
        if (numberandword (value, x, word) && (word.isEmpty() || word == "db") && x >= lowestgain && x <= highestgain)
        {
            o.gaindb = x;
            return true;
        }
        error = "option --gain takes decibels from " + juce::String ((int) lowestgain) + " to +" + juce::String ((int) highestgain)
                + " (N, Ndb), not \"" + value + "\"" + decimalcommahint (value);
        return false;
    }
}

// Must describe exactly what readvalue accepts for the same row. A form added to one needs adding
// to the other.
juce::String acceptedvalues (const parameterfacts& row)
{
    if (row.isswitch())
        return "on or off (also " + switchon.joinIntoString ("/") + ", " + switchoff.joinIntoString ("/") + ")";
    const auto& units = row.portunits;
    auto text = number (units.minimum) + " to " + number (units.maximum);
    // Gains return early because their percent and decibel forms come from readgain, not from the
    // row's textunits.
    if (isgain (row))
        return text + " (N, N% up to 100%, Ndb up to 0db; 0 is also -inf db or off)";
    text << " " << unitname (row) << " (N";
    // textunits is a list separated by spaces; a list of "hz khz" would be shown as "(N, Nhz,
    // Nkhz)".
    for (const auto& word : juce::StringArray::fromTokens (row.textunits, false))
        text << ", N" << word;
    text << ")";
    if (units.namedlabel != nullptr)
        text << " or " << juce::String (units.namedlabel).toLowerCase();
    return text;
}

// Tries the forms from most to least specific: switch word, named label, gain of zero, then
// number. When the result is false, value may still have been changed (an unknown switch word
// leaves 0), so use it only on true.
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
        // The label usually has no digits to parse, so it is matched before the number branch; the
        // row's own fromtext decides which normalised value it stands for.
        valid = true;
        value = row.fromtext (text);
    }
    else if (isgain (row) && (t == "off" || t.removeCharacters (" ") == "-infdb"))
    {
        // Has to come before the number branch, which refuses "inf" and "off". Removing the spaces
        // makes "-inf db" and "-infdb" the same.
        valid = true;
        value = 0.0f;
    }
    else if (numberandword (t, x, word))
    {
        // The scale is used only for the range test. For "2k" x is 2 and 2000 is compared with the
        // limits, while fromtext below gets the text as typed and does its own conversion.
        double scale = 1.0;
        if (word.startsWith ("k"))
            scale = 1000.0;
        // A bare number or a unit listed for the row is a form the host text takes. For "45,5" the
        // word is ",5", which is no such unit, so the text is refused instead of being read as 45.
        const bool hostform = word.isEmpty() || juce::StringArray::fromTokens (row.textunits, false).contains (word);
        if (hostform && x * scale >= (double) units.minimum && x * scale <= (double) units.maximum)
        {
            // fromtext is reached only after the range test, with both ends included, so it has
            // nothing to clamp.
            valid = true;
            value = row.fromtext (text);
        }
        else if (isgain (row))
            valid = readgain (word, x, value);
    }
    // error is written only on failure, so a caller can rely on it being unchanged after a
    // successful read.
    if (! valid)
        error = "--" + juce::String (row.id) + " " + text + ": " + row.name + " takes " + acceptedvalues (row) + decimalcommahint (text);
    return valid;
}

juce::String usage()
{
    const auto text = "usage: okavel-render IN OUT [options]\n"
                      "       okavel-render --list-params [--preset NAME]\n"
                      "       okavel-render --list-presets\n"
                      "\n"
                      "  IN is a WAV, AIFF or FLAC file. OUT's name says the format written: .wav, .flac,\n"
                      "  .aif or .aiff (any other name is refused; standard output, a device or a FIFO\n"
                      "  without one of them gets a WAV). OUT, --plot and --save-state take a file (written\n"
                      "  beside it under a temporary name and renamed to it only when complete; a symlink\n"
                      "  is written through), a device such as /dev/null, a FIFO, or - for standard output.\n"
                      "  An existing file is never replaced unless --overwrite is given (it then keeps its\n"
                      "  mode). A folder, the input, or one file named twice is refused before any work; a\n"
                      "  failed run leaves existing files as they were.\n"
                      "\n"
                      "  --<id> VALUE       set a parameter in its own unit, bare or with the unit, as a host's\n"
                      "                     text entry takes it: --freq 45hz --threshold -20db --attack 120ms\n"
                      "                     --release 600 --lowpass 2k --monitor on; --threshold and --lowpass\n"
                      "                     also take off. --dry and --wet take a gain from 0 to 1, a percentage\n"
                      "                     (--wet 50%) or decibels (--dry -6db; -inf db or off for 0). A value\n"
                      "                     out of range or in another form is refused, naming the range and\n"
                      "                     forms, which --list-params also lists; the ends are in range.\n"
                      "                     Decimals take a point: --freq 45.5\n"
                      "  --program N        select program N (1-{programs}) before rendering\n"
                      "  --state FILE       load a saved state first (at most 1 MB); a state the plug-in\n"
                      "                     rejects is an error\n"
                      "  --preset NAME      load a preset into the program, after --state and --program and\n"
                      "                     before the parameters given: a preset file (one line of preset\n"
                      "                     text, as the editor's Copy preset writes it), or else one of the\n"
                      "                     presets that come with Okavel by its name or file name\n"
                      "                     (--preset tight-kick, --preset \"Tight kick\"; their files are in\n"
                      "                     /usr/share/okavel/presets). Text the plug-in rejects, or a value\n"
                      "                     outside 0 to 1, is an error\n"
                      "  --save-state FILE  write the state after rendering, as plain text: the plug-in's\n"
                      "                     state without the zero byte it ends with for hosts; --state adds\n"
                      "                     the byte back, and accepts files that have it\n"
                      "  --overwrite        replace OUT, the plot and the state file if they exist\n"
                      "  --tail SECONDS     render SECONDS (0 to 600) of silence after the input, so a sub\n"
                      "                     still sounding when the input ends rings out instead of stopping\n"
                      "  --tail auto        as long as the output still sounds: until it has stayed below\n"
                      "                     {floor} dBFS for {quiet} s, at most {cap} s after the input\n"
                      "  --gain DB          output gain in decibels (-96 to +24), after the plug-in: lowers a\n"
                      "                     render that clips in 16 or 24 bits\n"
                      "  --block N          block size (default 512)\n"
                      "  --phase P          start the sub-oscillator at phase P (0 <= P < 1 cycles), to line up\n"
                      "                     with a bounce from a host whose instance has been running\n"
                      "  --bits 16|24|32    output sample format: 32 is 32-bit float, WAV only (the default\n"
                      "                     for .wav); FLAC and AIFF take 16 or 24 (default 24). 16 and 24\n"
                      "                     bits count and report clipped samples\n"
                      "  --plot FILE.png    draw waveforms, envelope and low-frequency spectrum\n"
                      "  --quiet            no progress bar and no summary\n"
                      "  --list-params      print parameter IDs, names, defaults and value texts; with\n"
                      "                     --preset (or --state, --program, a parameter), the values set\n"
                      "  --list-presets     print the presets that come with Okavel and what each is for\n"
                      "  --version          print the version (the plug-in's own) and exit\n"
                      "  -h, --help         print this help and exit\n";
    // The placeholders are filled from the constants the code uses, so these figures follow a
    // change by themselves. The other limits in the text, such as 0 to 600, -96 to +24 and the
    // block size of 512, are typed out and have to be edited along with the code.
    return juce::String (text)
        .replace ("{programs}", juce::String (programcount))
        .replace ("{floor}", juce::String ((int) tailfloordb))
        .replace ("{quiet}", juce::String (tailquiet))
        .replace ("{cap}", juce::String ((int) tailcap));
}

// Fills o as it goes, so after a false result o holds whatever came before the mistake and should
// be dropped. A repeated option overwrites the earlier one.
bool parseoptions (const juce::StringArray& args, renderoptions& o, juce::String& error)
{
    juce::StringArray positional;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        if (arg == "-h")
        {
            o.help = true;
            continue;
        }
        // A single "-" lands here too, which is how standard output can be given as OUT. Any other
        // word with one dash, except -h, also counts as a file name.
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
        if (name == "list-presets")
        {
            o.listpresets = true;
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
        if (name == "overwrite")
        {
            o.overwrite = true;
            continue;
        }

        // Everything from here on takes a value; a new option without one must be handled above,
        // or it would swallow the next argument.
        if (i + 1 >= args.size())
        {
            error = "option " + arg + " needs a value";
            return false;
        }
        // Takes the next argument whatever it looks like, so "--threshold -20db" and "--save-state
        // -" work although the values begin with a dash.
        const auto& value = args[++i];

        auto wholenumber = [&] (int low, int high, int& into) {
            // containsOnly is true for an empty string, hence the separate test. Signs are refused
            // along with other non-digits. The range is checked on the 64-bit value before it is
            // narrowed, so 4294967297 is refused for --block instead of being cut down to an int.
            if (! value.containsOnly ("0123456789") || value.isEmpty() || value.getLargeIntValue() < low || value.getLargeIntValue() > high)
            {
                error =
                    "option " + arg + " takes a whole number from " + juce::String (low) + " to " + juce::String (high) + ", not \"" + value + "\"";
                return false;
            }
            into = value.getIntValue();
            return true;
        };

        // An empty file name would load or save nothing, without a word.
        if (value.isEmpty() && (name == "state" || name == "preset" || name == "save-state" || name == "plot"))
        {
            error = "option " + arg + " needs a file name, not an empty one";
            return false;
        }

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
            // Compared as text, so "016" or "24.0" is refused. Whether the output format can hold
            // the chosen depth is not decided here.
            if (value != "16" && value != "24" && value != "32")
            {
                error = "option --bits takes 16, 24 or 32, not \"" + value + "\"";
                return false;
            }
            o.bits = value.getIntValue();
        }
        else if (name == "phase")
        {
            // getDoubleValue gives 0 for text such as "abc" or for nothing at all, and 0 is a
            // valid phase, so the character and empty tests are needed beside the range. Negative
            // phases are refused, which keeps the default of -1 free to mean that none was given.
            const double p = value.getDoubleValue();
            if (! value.containsOnly ("0123456789.eE-+") || value.isEmpty() || ! (p >= 0.0 && p < 1.0))
            {
                error = "option --phase takes a number from 0 up to (not including) 1, not \"" + value + "\"" + decimalcommahint (value);
                return false;
            }
            o.phase = p;
        }
        else if (name == "tail")
        {
            if (! parsetail (value, o, error))
                return false;
        }
        else if (name == "gain")
        {
            if (! parseoutputgain (value, o, error))
                return false;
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
            // Parameters are looked up last, so an option named above wins over a parameter with
            // the same ID. The value goes through a local, so a refused text never reaches
            // parametervalues.
            float normalised = 0.0f;
            if (! readvalue (*row, value, normalised, error))
                return false;
            // The last value wins but the first position stays: "--freq 45 --attack 120ms --freq
            // 50" stores 50 for freq and the order freq, attack.
            o.parametervalues[name] = normalised;
            o.parameterorder.addIfNotAlreadyThere (name);
        }
        else
        {
            error = "unknown option or parameter ID: " + arg;
            return false;
        }
    }

    // These requests need no files, so the count of names is not checked for them. Parameters and
    // presets already read stay in o, where a listing can show them. A mistake in any option has
    // still returned false before this point.
    if (o.listparams || o.listpresets || o.help || o.version)
        return true;
    // Counted only after the whole walk, so IN and OUT may stand anywhere among the options; the
    // first is the input, the second the output.
    if (positional.size() != 2)
    {
        error = positional.size() < 2 ? "missing IN or OUT file (see --help)" : "too many file names: " + positional.joinIntoString (" ");
        return false;
    }
    o.input = positional[0];
    o.output = positional[1];
    return true;
}
