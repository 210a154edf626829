// Fuzz target: a host's saved state. The bytes go to setStateInformation as a host
// hands them over when it opens a project; the instrument then plays.
//
// An input that starts with '<' is XML text and is wrapped as the framework wraps a
// state (magic number, length, text, a zero byte), so that mutations of the text are
// not lost on a length that no longer matches; any other input is the blob itself.
#include "FuzzHarness.h"

#include <limits>
#include <vector>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max() - 16)
        return -1;

    std::vector<uint8_t> wrapped;
    if (size > 0 && data[0] == '<')
    {
        wrapped = { 0x56, 0x43, 0x32, 0x21,
                    (uint8_t) size, (uint8_t) (size >> 8), (uint8_t) (size >> 16), (uint8_t) (size >> 24) };
        wrapped.insert (wrapped.end(), data, data + size);
        wrapped.push_back (0);
        data = wrapped.data();
        size = wrapped.size();
    }

    auto& p = fuzz::freshInstrument();
    const auto before = p.resyncRequestCount();
    p.setStateInformation (data, (int) size);
    if (p.resyncRequestCount() == before)
    {
        // A refused state changes nothing: the instrument plays on as it was.
        if (p.isResyncPending() || p.isEngineHalted() || ! p.getValueTreeState().state.isEquivalentTo (fuzz::defaultState()))
            fuzz::fail ("state", "a refused state changed the instrument");
        fuzz::play (p, fuzz::chord(), 1);
        return 0;
    }

    const bool inRange = fuzz::valuesInRange (p.getValueTreeState().state);
    fuzz::playAcceptedState (p, "state", inRange);
    return 0;
}
