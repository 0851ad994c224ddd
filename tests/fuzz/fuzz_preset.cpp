#include "fuzzsupport.h"

// First byte: program and separator; the rest: the preset text.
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
    if (! p.is_valid_preset_string (p.get_preset (program, ','), ','))
        std::abort(); // what we write must always be offered for pasting
    checkinvariants (p);
    return 0;
}
