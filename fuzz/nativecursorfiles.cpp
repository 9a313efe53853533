// Fuzz target: the native cursor extension's cursor files (a PNG is one frame, an X11 cursor file
// the frames of one size), as a script names them: decoded from the bytes read, the frames checked
// against the sides the extension allows.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CursorImages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    native_cursor::CursorFile file;
    if (!native_cursor::DecodeCursorFile(bytes, 24, &file)) return 0;
    for (const native_cursor::Frame& frame : file.frames) {
        if (frame.width < 1 || frame.width > native_cursor::kMaxSide || frame.height < 1 ||
            frame.height > native_cursor::kMaxSide || frame.pixels.size() != size_t(frame.width) * size_t(frame.height))
            __builtin_trap();
    }
    return 0;
}
