#include "dovetail_utf8.h"

#include <cstring>
#include <string>

namespace
{
    // The length of the well-formed sequence starting at bytes[i], or 0 when there is none
    // (the table of well-formed byte sequences in the Unicode standard, chapter 3).
    size_t sequencelength (const unsigned char* bytes, size_t i, size_t length)
    {
        const unsigned char lead = bytes[i];
        if (lead < 0x80)
            return 1;

        size_t extra = 0;
        unsigned char low = 0x80, high = 0xBF; // the range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF)
            extra = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            extra = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;  // below: overlong
            high = lead == 0xED ? 0x9F : 0xBF; // above: surrogates
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            extra = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;  // below: overlong
            high = lead == 0xF4 ? 0x8F : 0xBF; // above: past U+10FFFF
        }
        else
            return 0;

        if (i + extra >= length || bytes[i + 1] < low || bytes[i + 1] > high)
            return 0;
        for (size_t k = 2; k <= extra; ++k)
            if ((bytes[i + k] & 0xC0) != 0x80)
                return 0;
        return extra + 1;
    }
}

bool dovetail_is_valid_utf8 (const char* text, size_t length)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);
    for (size_t i = 0; i < length && bytes[i] != 0;)
    {
        const size_t n = sequencelength (bytes, i, length);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

juce::String dovetail_valid_utf8 (const juce::String& text)
{
    // toRawUTF8 hands back the stored bytes, which end at the first zero whatever they hold.
    const auto* raw = text.toRawUTF8();
    const size_t length = std::strlen (raw);
    if (dovetail_is_valid_utf8 (raw, length))
        return text;

    const auto* bytes = reinterpret_cast<const unsigned char*> (raw);
    std::string repaired;
    repaired.reserve (length + 16);
    for (size_t i = 0; i < length;)
    {
        if (const size_t n = sequencelength (bytes, i, length); n > 0)
        {
            repaired.append (raw + i, n);
            i += n;
        }
        else
        {
            repaired += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return juce::String::fromUTF8 (repaired.data(), (int) repaired.size());
}
