#include "sprite/GifBuiltins.h"

#include <memory>

#include "core/ArgumentGetters.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/MemoryManager.h"
#include "core/RValue.h"
#include "gfx/ReadBack.h"
#include "gfx/Surface.h"
#include "lib/Buffer.h"
#include "lib/BufferTable.h"
#include "sprite/GifRecorder.h"
#include "sprite/TexturePage.h"

namespace {

// The sampling factors of the quantise option: 1 fast, 2 medium, 3 best, 0 off.
int32_t SamplingFactor(int32_t option)
{
    switch (option) {
    case 0:
        return 0;
    case 1:
        return 30;
    case 3:
        return 1;
    default:
        return 10;
    }
}

struct PixelsFree {
    void operator()(uint8_t* pixels) const { MemoryManager::Free(pixels); }
};

// gif_open(width, height, [background colour]): the GIF index, or -1.
TWL_BUILTIN(F_GifOpen)
{
    RValue_MakeReal(result, -1);
    if (argc < 2) return PTError("gif_open: must specify dimensions for gif");
    const int32_t width = PTGetInt32(args, 0);
    const int32_t height = PTGetInt32(args, 1);
    int32_t colour = 0;
    if (argc > 2) colour = PTGetInt32(args, 2);
    RValue_MakeReal(result, GifRecorder_Open(width, height, argc > 2 ? &colour : nullptr));
}

// gif_add_surface(gif, surface, delay, [x offset, y offset], [quantise]): 0, or -1 for an
// animation or surface that does not exist; a surface that cannot be read adds nothing (0).
TWL_BUILTIN(F_GifAddSurface)
{
    RValue_MakeReal(result, -1);
    const int32_t gif = PTGetInt32(args, 0);
    const int32_t surface = PTGetInt32(args, 1);
    const int32_t delay = PTGetInt32(args, 2);
    int64_t xOffset = 0, yOffset = 0;
    if (argc >= 5) {
        xOffset = PTGetInt32(args, 3);
        yOffset = PTGetInt32(args, 4);
    }
    const int32_t factor = SamplingFactor(argc >= 6 ? PTGetInt32(args, 5) : 2);
    if (!GifRecorder_IsOpen(gif) || !Surface_Exists(surface)) return;
    const int32_t width = Surface_GetWidth(surface);
    const int32_t height = Surface_GetHeight(surface);
    std::unique_ptr<uint8_t, PixelsFree> pixels(
        GR_Texture_ReadPixels(TexturePage_GetTexture(Surface_GetTexture(surface)), 0, 0, width, height));
    if (pixels == nullptr) return RValue_MakeReal(result, 0);
    RValue_MakeReal(result, GifRecorder_AddFrame(gif, pixels.get(), width, height, delay, xOffset, yOffset, factor));
}

// gif_save(gif, file name): 0, or -1 when the animation is not open, encoding failed or the file
// could not be written.
TWL_BUILTIN(F_GifSave)
{
    RValue_MakeReal(result, -1);
    const int32_t gif = PTGetInt32(args, 0);
    const char* name = PTGetString(args, 1);
    const int32_t buffer = GifRecorder_Finish(gif);
    if (buffer < 0) return;
    Buffer_Standard* bytes = GetIBuffer(buffer);
    const bool saved = bytes != nullptr && bytes->Save(name, 0, -1);
    BufferTable_Free(buffer);
    RValue_MakeReal(result, saved ? 0 : -1);
}

// gif_save_buffer(gif): the buffer holding the GIF, the script's to delete; -1 as gif_save.
TWL_BUILTIN(F_GifSaveBuffer)
{
    RValue_MakeReal(result, GifRecorder_Finish(PTGetInt32(args, 0)));
}

const BuiltinFunctionRow kGifFunctions[] = {
    {"gif_add_surface", F_GifAddSurface, 3, 0},
    {"gif_save", F_GifSave, 2, 0},
    {"gif_save_buffer", F_GifSaveBuffer, 1, 0},
    {"gif_open", F_GifOpen, -1, 0},
};

} // namespace

void RegisterGifFunctions()
{
    Function_AddTable(kGifFunctions);
}
