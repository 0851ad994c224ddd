/*
 * Loads the raw input, empty included, as saved state, then checks the processor's invariants.
 */
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = fuzzprocessor();
    p.setStateInformation (data, (int) size);
    checkinvariants (p);
    return 0;
}
