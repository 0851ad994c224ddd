#include "fuzzsupport.h"

// First byte: program and separator; the rest: the preset text.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = fuzzprocessor();
    if (size == 0)
        return 0;
    const int program = data[0] % 20;
    const char separator = (data[0] & 0x80) != 0 ? ';' : ',';
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data + 1), (int) size - 1);

    p.is_valid_preset_string (text, separator);
    p.set_preset (text, program, separator, true);
    // What we write must read back without a failure (its validity for pasting is another
    // matter: values below 1e-4 are written with an exponent, which the paste test refuses).
    const auto before = p.get_debug_text();
    p.set_preset (p.get_preset (program, ','), program, ',', true);
    if (p.get_debug_text() != before)
        std::abort();
    checkinvariants (p);
    return 0;
}
