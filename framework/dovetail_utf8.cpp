#include "dovetail_utf8.h"

#include <cstring>
#include <string>

juce::String dovetail_valid_utf8 (const juce::String& text)
{
    // toRawUTF8 hands back the stored bytes, which end at the first zero whatever they hold.
    const auto* bytes = reinterpret_cast<const unsigned char*> (text.toRawUTF8());
    const size_t length = std::strlen (text.toRawUTF8());
    if (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) length))
        return text;

    std::string repaired;
    repaired.reserve (length + 16);
    for (size_t i = 0; i < length;)
    {
        const unsigned char lead = bytes[i];
        const size_t extra = lead < 0x80                      ? 0
                             : (lead >= 0xC2 && lead <= 0xDF) ? 1
                             : (lead >= 0xE0 && lead <= 0xEF) ? 2
                             : (lead >= 0xF0 && lead <= 0xF4) ? 3
                                                              : 99;
        bool ok = extra != 99 && i + extra < length;
        for (size_t k = 1; ok && k <= extra; ++k)
            ok = (bytes[i + k] & 0xC0) == 0x80;
        if (ok)
        {
            repaired.append (reinterpret_cast<const char*> (bytes + i), extra + 1);
            i += extra + 1;
        }
        else
        {
            repaired += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return juce::String::fromUTF8 (repaired.data(), (int) repaired.size());
}
