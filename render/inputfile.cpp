/*
 * Turns a path into a streaming reader whose length matches the audio really in the file. The
 * checks run from cheap to costly: the kind and size of the file, permission, the decoder, then
 * the header's values, so the first message names the most basic problem. What inspectheader()
 * finds is used beside JUCE's reader, both to explain a refusal and to correct the frame count. On
 * success `into` holds the reader and both counts.
 */
#include "inputfile.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "audioheader.h"
#include "plugin/engine.h"

namespace
{
    // Gives an empty text for a regular file, and for any mode not listed.
    juce::String whatisnotafile (mode_t mode)
    {
        if (S_ISDIR (mode))
            return "it is a folder";
        if (S_ISFIFO (mode))
            return "it is a FIFO (a pipe); give a regular file, the render needs to know its length";
        if (S_ISCHR (mode))
            return "it is a character device, not a file";
        if (S_ISBLK (mode))
            return "it is a block device, not a file";
        if (S_ISSOCK (mode))
            return "it is a socket, not a file";
        return {};
    }
}

bool openinput (const juce::String& path, inputaudio& into, juce::String& error)
{
    const auto prefix = "cannot read \"" + path + "\": ";
    if (path == "-")
    {
        error = prefix + "reading standard input is not supported; give a file";
        return false;
    }
    struct stat s;
    if (stat (path.toRawUTF8(), &s) != 0)
    {
        error = prefix + (errno == ENOENT ? juce::String ("no such file") : juce::String::fromUTF8 (std::strerror (errno)));
        return false;
    }
    // Decided from stat() before the file is opened, because opening a FIFO for reading would wait
    // for a writer.
    if (! S_ISREG (s.st_mode))
    {
        error = prefix + whatisnotafile (s.st_mode);
        return false;
    }
    if (s.st_size == 0)
    {
        error = prefix + "the file is empty (0 bytes), not audio; was it written completely?";
        return false;
    }
    // Opened only to obtain errno: a null reader further down would not tell a lack of permission
    // from an unknown format.
    const int probe = open (path.toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (probe < 0)
    {
        error = prefix + juce::String::fromUTF8 (std::strerror (errno));
        return false;
    }
    close (probe);

    // The kernel's reading of the path (symlinks, "..") rather than a textual one.
    char resolved[PATH_MAX];
    const auto file = realpath (path.toRawUTF8(), resolved) != nullptr ? juce::File (juce::String::fromUTF8 (resolved))
                                                                       : juce::File::getCurrentWorkingDirectory().getChildFile (path);
    const auto facts = inspectheader (file);
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // By content, not by name: a WAV called .dat, or an AIFF called .wav, still reads.
    into.reader.reset (formats.createReaderFor (file.createInputStream()));
    if (into.reader == nullptr)
    {
        const auto encoding = encodingname (facts);
        error = prefix
                + (encoding.isNotEmpty() ? encoding + " is not supported (WAV or AIFF in 8, 16, 24 or 32-bit PCM or 32-bit floating-point, or FLAC)"
                                         : juce::String ("not a WAV, AIFF or FLAC file this program understands"));
        return false;
    }
    if (facts.databeforefmt)
    {
        error = prefix + "its data chunk comes before its fmt chunk, an order this reader cannot follow";
        return false;
    }
    if (into.reader->numChannels < 1 || into.reader->sampleRate <= 0)
    {
        error = prefix + "no channels or no sample rate in its header";
        return false;
    }
    if (const double rate = into.reader->sampleRate; ! okavelengine::usablesamplerate (rate))
    {
        // Prints a whole rate without a decimal part, such as 400000. The bound of 1e15 keeps the
        // conversion to a 64-bit integer within range for absurd or infinite rates.
        const auto ratetext = rate == std::floor (rate) && rate < 1e15 ? juce::String ((juce::int64) rate) : juce::String (rate);
        error = prefix + "its sample rate of " + ratetext + " Hz is outside the " + juce::String (JucePlugin_LowestSampleRate) + " Hz to "
                + juce::String (JucePlugin_HighestSampleRate) + " Hz the plug-in runs at";
        return false;
    }

    // JUCE caps an AIFF's COMM count by its SSND chunk's size (not by the file's), and
    // reads a count of 2^31 or more as negative; the promise is still what COMM says.
    const auto readerlength = into.reader->lengthInSamples;
    into.promised = facts.declaredframes >= 0 ? facts.declaredframes : readerlength;
    into.frames = std::max<juce::int64> (0, readerlength);
    // Two channels of 24 bits make 2 * 24 / 8 = 6 bytes a frame.
    const auto bytesperframe = (juce::int64) into.reader->numChannels * into.reader->bitsPerSample / 8;
    if (facts.datastart >= 0 && bytesperframe > 0)
    {
        // Counts whole frames between the start of the data and the end of the file. With 6 bytes
        // a frame, data from byte 44 and a size of 6047, 6003 / 6 gives 1000 frames and the broken
        // last one is dropped. A start beyond the end gives 0.
        const auto present = std::max<juce::int64> (0, (juce::int64) s.st_size - facts.datastart) / bytesperframe;
        // The smaller count wins, so bytes that follow the audio are not taken for samples. A
        // negative length says nothing, and then the file's size alone decides.
        into.frames = readerlength < 0 ? present : std::min (readerlength, present);
    }
    // The reader pads with silence up to its length: make that what is really there.
    into.reader->lengthInSamples = into.frames;
    if (into.frames == 0)
    {
        error = prefix + "the input holds no audio (a header without samples); nothing to render";
        return false;
    }
    return true;
}
