// JUCE's base64 text ("<size>.<chars>") is how the LV2 wrapper and the Standalone keep the
// saved state. Its size prefix is only a claim: one that the characters cannot hold, or that
// is not a plain count, leaves the block empty instead of sizing an allocation from it.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
    TEST (Base64State, SizePrefixIsCheckedAgainstThePayload)
    {
        static constexpr char text[] = "3\n0\n1\nProgram 12\n0.581\n";
        static_assert (sizeof (text) - 1 == 23, "the table below is worked out for 23 bytes");
        juce::MemoryBlock original (text, sizeof (text) - 1);
        const auto payload = original.toBase64Encoding().fromFirstOccurrenceOf (".", true, false);

        struct prefixcase
        {
            const char* prefix;
            bool decodes;
            size_t size;
        };
        const prefixcase cases[] = {
            { "23", true, 23 }, // the true size: all 31 characters hold
            { "10", true, 10 }, // smaller: JUCE reads that much
            { "", true, 0 },    // no digits: an empty block, as before
            { "24", false, 0 }, // more than 31 characters can hold
            { "-5", false, 0 },
            { "3000000000", false, 0 }, // wraps past 32 bits
            { "4294967295", false, 0 },
            { "2147483647", false, 0 },
            { "12345678901234567890123", false, 0 },
            { "12x", false, 0 },
            { " 23", false, 0 },
        };
        for (const auto& c : cases)
        {
            juce::MemoryBlock block ("stale", 5);
            const bool decoded = block.fromBase64Encoding (juce::String (c.prefix) + payload);
            EXPECT_EQ (decoded, c.decodes) << '"' << c.prefix << '"';
            EXPECT_EQ (block.getSize(), c.size) << '"' << c.prefix << '"';
            if (decoded && c.size > 0)
            {
                EXPECT_EQ (0, std::memcmp (block.getData(), original.getData(), c.size)) << '"' << c.prefix << '"';
            }
        }
        EXPECT_FALSE (juce::MemoryBlock().fromBase64Encoding ("no dot"));
    }
}
