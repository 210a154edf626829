#pragma once
// The three inputs that come from outside: a host's saved state, a preset file and the
// MIDI bytes a host hands to processBlock. Each target takes arbitrary bytes, must not
// crash or trip a sanitizer, and must leave the instrument playing finite samples.
// Each returns false when the output was not finite.

#include <cstddef>
#include <cstdint>

namespace fuzz
{
bool stateBlob (const uint8_t* data, size_t size);
bool presetXml (const uint8_t* data, size_t size);
bool midiStream (const uint8_t* data, size_t size);
} // namespace fuzz
