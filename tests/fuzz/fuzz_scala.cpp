// libFuzzer target: the scale (.scl) and keyboard mapping (.kbm) reader and the note
// table it makes. The input is read as a scale and as a mapping, and split in two at
// its first newline-free zero byte (or its middle) as a scale followed by a mapping.
// Whatever the bytes, the reader must return, refuse with a reason on a line that
// exists, and every table it builds must hold finite, non-negative frequencies.
#include "VM_Tuning.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
vm::ScalaScale scale;
vm::KeyboardMap keyboardMap;
vm::TuningTable table;

void checkRefusal(const vm::TuningError& error, const char* text, std::size_t size)
{
    // A reason is always given, and the line it names lies within the text.
    if (error.message[0] == '\0' || error.line < 0)
        std::abort();
    std::size_t lines = 1;
    for (std::size_t i = 0; i < size; ++i)
        lines += (text[i] == '\n' || text[i] == '\r') ? 1 : 0;
    if (static_cast<std::size_t>(error.line) > lines)
        std::abort();
}

void checkTable()
{
    for (int i = 0; i < vm::kNoteTableSize; ++i)
        if (!std::isfinite(table.hz[i]) || table.hz[i] < 0.0)
            std::abort();
}

void readPair(const char* scaleText, std::size_t scaleSize, const char* mapText, std::size_t mapSize)
{
    vm::TuningError error;
    const bool scaleRead = vm::parseScalaScale(scaleText, scaleSize, scale, error);
    if (!scaleRead)
    {
        checkRefusal(error, scaleText, scaleSize);
        vm::makeEqualScale(scale, 12, 1200.0);
    }
    else if (scale.count < 1 || scale.count > vm::kMaxScaleDegrees || scale.description[sizeof(scale.description) - 1] != '\0')
        std::abort();

    keyboardMap = vm::KeyboardMap::linear();
    if (!vm::parseKeyboardMap(mapText, mapSize, keyboardMap, error))
    {
        checkRefusal(error, mapText, mapSize);
        keyboardMap = vm::KeyboardMap::linear();
    }
    if (vm::buildTuningTable(scale, keyboardMap, table, error))
        checkTable();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    readPair(text, size, text, size);

    const void* zero = std::memchr(text, 0, size);
    const std::size_t split = zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - text) : size / 2;
    const std::size_t rest = split < size ? split + 1 : size;
    readPair(text, split, text + rest, size - rest);
    return 0;
}
