/*
 * Reads the chunk structure of a WAV or AIFF file to find its encoding and where its samples
 * start. inspectheader() picks a walker from the first 12 bytes, and the walker steps from chunk
 * to chunk, filling in a headerfacts. A failed read ends the walk and keeps what was found so far,
 * so fields not reached hold their defaults. encodingname() turns the result into text for a
 * message.
 */
#include "audioheader.h"

namespace
{
    constexpr int maxchunks = 1000; // a header with more chunks is not worth walking

    juce::uint32 littleendian (const juce::uint8* b)
    {
        return (juce::uint32) b[0] | (juce::uint32) b[1] << 8 | (juce::uint32) b[2] << 16 | (juce::uint32) b[3] << 24;
    }
    juce::uint32 bigendian (const juce::uint8* b)
    {
        return (juce::uint32) b[3] | (juce::uint32) b[2] << 8 | (juce::uint32) b[1] << 16 | (juce::uint32) b[0] << 24;
    }

    bool readat (juce::FileInputStream& in, juce::int64 position, void* into, int size)
    {
        return in.setPosition (position) && in.read (into, size) == size;
    }

    // Goes on until both a format chunk and a data chunk have been seen, in either order. Only the
    // first data chunk counts, and databeforefmt records whether it came before the format.
    void walkwav (juce::FileInputStream& in, juce::int64 filesize, headerfacts& facts)
    {
        bool seenfmt = false;
        juce::int64 position = 12;
        for (int n = 0; n < maxchunks && position + 8 <= filesize; ++n)
        {
            juce::uint8 head[8];
            if (! readat (in, position, head, 8))
                return;
            const auto size = (juce::int64) littleendian (head + 4);
            if (std::memcmp (head, "fmt ", 4) == 0)
            {
                juce::uint8 fmt[26] = {};
                // An extensible format carries its real tag in the first two bytes of the
                // sub-format, at offset 24. With tag 0xfffe and bytes 03 00 there, formattag
                // becomes 3, which encodingname() reports as floating-point.
                const bool extensible = size >= 40;
                if (! readat (in, position + 8, fmt, extensible ? 26 : 16))
                    return;
                seenfmt = true;
                facts.formattag = fmt[0] | fmt[1] << 8;
                facts.bits = fmt[14] | fmt[15] << 8;
                if (facts.formattag == 0xfffe && extensible)
                    facts.formattag = fmt[24] | fmt[25] << 8;
            }
            else if (std::memcmp (head, "data", 4) == 0 && facts.datastart < 0)
            {
                facts.datastart = position + 8;
                facts.databeforefmt = ! seenfmt;
            }
            if (seenfmt && facts.datastart >= 0)
                return;
            // Chunks are padded to an even length that the size field leaves out: a size of 5
            // moves on by 8 + 5 + 1 = 14 bytes. Even a size of 0 moves on by 8.
            position += 8 + size + (size & 1);
        }
    }

    void walkaiff (juce::FileInputStream& in, juce::int64 filesize, headerfacts& facts)
    {
        juce::int64 position = 12;
        for (int n = 0; n < maxchunks && position + 8 <= filesize; ++n)
        {
            juce::uint8 head[12];
            if (! readat (in, position, head, 8))
                return;
            const auto size = (juce::int64) bigendian (head + 4);
            juce::uint8 comm[22];
            // The first 6 bytes hold the channel count and the frame count; the compression type
            // at offset 18 is there only when the chunk has at least 22 bytes.
            if (std::memcmp (head, "COMM", 4) == 0 && readat (in, position + 8, comm, size >= 22 ? 22 : 6))
            {
                facts.declaredframes = (juce::int64) bigendian (comm + 2);
                if (size >= 22)
                    facts.compression = juce::String ((const char*) comm + 18, 4);
            }
            if (std::memcmp (head, "SSND", 4) == 0)
            {
                if (readat (in, position + 8, head + 8, 4))
                    facts.datastart = position + 16 + (juce::int64) bigendian (head + 8);
                return;
            }
            position += 8 + size + (size & 1);
        }
    }
}

headerfacts inspectheader (const juce::File& file)
{
    headerfacts facts;
    juce::FileInputStream in (file);
    juce::uint8 head[12];
    if (! in.openedOk() || in.read (head, 12) != 12)
        return facts;
    const auto filesize = in.getTotalLength();
    if ((std::memcmp (head, "RIFF", 4) == 0 || std::memcmp (head, "RF64", 4) == 0) && std::memcmp (head + 8, "WAVE", 4) == 0)
    {
        facts.recognised = facts.wav = true;
        walkwav (in, filesize, facts);
    }
    else if (std::memcmp (head, "FORM", 4) == 0 && (std::memcmp (head + 8, "AIFF", 4) == 0 || std::memcmp (head + 8, "AIFC", 4) == 0))
    {
        facts.recognised = true;
        walkaiff (in, filesize, facts);
    }
    return facts;
}

juce::String encodingname (const headerfacts& facts)
{
    if (! facts.wav)
        return facts.compression.isNotEmpty() ? "AIFF-C '" + facts.compression + "'" : juce::String();
    switch (facts.formattag)
    {
        // Also the default tag, so a WAV whose format chunk was not read gets no name.
        case 0x0000: return {};
        case 0x0001: return juce::String (facts.bits) + "-bit PCM WAV";
        case 0x0002: return "Microsoft ADPCM WAV";
        case 0x0003: return juce::String (facts.bits) + "-bit floating-point WAV";
        case 0x0006: return "A-law WAV";
        case 0x0007: return "mu-law WAV";
        case 0x0011: return "IMA ADPCM WAV";
        case 0x0031: return "GSM 6.10 WAV";
        case 0x0050: return "MPEG WAV";
        case 0x0055: return "MPEG layer 3 WAV";
        default: return "WAV with format tag 0x" + juce::String::toHexString (facts.formattag).paddedLeft ('0', 4);
    }
}
