/*
 * Converts numbers to and from text through <charconv>, so the user's locale has no effect. The
 * readers skip leading white space, take a sign themselves because from_chars refuses a plus, and
 * ignore what follows the number: "12abc" reads as 12. On failure they return false with a message
 * and leave result untouched.
 */
#include "dovetail_numbers.h"

#include <charconv>
#include <cmath>
#include <string>

namespace dovetail_numbers
{
    namespace
    {
        const char* skipspace (const char* p, const char* end)
        {
            while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
                ++p;
            return p;
        }

        juce::String quoted (const juce::String& text)
        {
            const auto shown = text.length() > 24 ? text.substring (0, 24) + "..." : text;
            return "\"" + shown + "\"";
        }
    }

    // Six significant digits in the style of printf's %g: 0.1 gives "0.1" and 1234567 gives
    // "1.23457e+06". The buffer holds the longest such text, so no error check is needed.
    juce::String formatg (float value)
    {
        char buffer[32];
        const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::general, 6);
        return juce::String (buffer, (size_t) (result.ptr - buffer));
    }

    bool readint (const juce::String& text, int& result, juce::String& error)
    {
        const std::string s = text.toStdString();
        const char* p = skipspace (s.data(), s.data() + s.size());
        const char* end = s.data() + s.size();
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-'))
            negative = *p++ == '-';

        long long magnitude = 0;
        const auto parsed = std::from_chars (p, end, magnitude);
        // from_chars accepts a minus of its own, so "+-5" arrives here as -5 and is refused.
        if (parsed.ec == std::errc::invalid_argument || magnitude < 0)
        {
            error = "expected a whole number, found " + quoted (text);
            return false;
        }
        // The wider type lets -2147483648 through, whose magnitude does not fit an int.
        const long long value = negative ? -magnitude : magnitude;
        if (parsed.ec == std::errc::result_out_of_range || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        {
            error = "whole number out of range: " + quoted (text);
            return false;
        }
        result = (int) value;
        return true;
    }

    bool readfloat (const juce::String& text, float& result, juce::String& error)
    {
        const std::string s = text.toStdString();
        const char* end = s.data() + s.size();
        const char* p = skipspace (s.data(), end);
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-'))
            negative = *p++ == '-';

        auto format = std::chars_format::general;
        // from_chars does not know the 0x prefix, so it is skipped here, but only before a hex
        // digit: "0x1p3" gives 8, while "0xg" reads as 0.
        if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && std::isxdigit ((unsigned char) p[2]) != 0)
        {
            p += 2;
            format = std::chars_format::hex;
        }

        float value = 0.0f;
        // Refuses a second minus, which from_chars would accept.
        const auto parsed =
            (p < end && *p != '-') ? std::from_chars (p, end, value, format) : std::from_chars_result { p, std::errc::invalid_argument };
        if (parsed.ec == std::errc::invalid_argument)
        {
            error = "expected a number, found " + quoted (text);
            return false;
        }
        if (parsed.ec == std::errc::result_out_of_range)
        {
            error = "number out of range: " + quoted (text);
            return false;
        }
        // from_chars also reads "inf" and "nan" successfully, so they are turned away here.
        if (! std::isfinite (value))
        {
            error = "number is not finite: " + quoted (text);
            return false;
        }
        result = negative ? -value : value;
        return true;
    }
}
