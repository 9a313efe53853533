// Fuzz target: vector sprite data through the reader, with its textures made (gradients and
// embedded bitmaps of every format); whatever it accepts is loaded into a sprite, so a count,
// index, mask run or pixel count the reader let through would show here.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "skeleton/VectorData.h"
#include "skeleton/VectorSprite.h"
#include "sprite/Sprite.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_QuietConsoles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size > 1 << 18) return 0;
    std::string error;
    VectorData data;
    // No device here: reading with pages would only fail to make them.
    if (!VectorData_Read(input, size, false, &data, &error)) return 0;
    CSprite sprite;
    VectorSprite_Load(&sprite, input, size, 0, 0, false, &error);
    return 0;
}
