#include "sprite/ReadGIF.h"

#include <gif_lib.h>

#include <cstring>
#include <memory>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "sprite/Image.h"

namespace {

// The cursor lives with the decode rather than in a global, so decodes need not take turns.
struct GifInput {
    const uint8_t* cursor;
    const uint8_t* end;
};

int GIF_ReadData(GifFileType* gif, GifByteType* out, int count)
{
    auto* input = static_cast<GifInput*>(gif->UserData);
    if (count < 0 || size_t(count) > size_t(input->end - input->cursor)) return 0;
    std::memcpy(out, input->cursor, size_t(count));
    input->cursor += count;
    return count;
}

struct CloseGif {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// The transparent index of the last graphics-control block that has the transparency bit set;
// -1 when none does.
int TransparentIndex(const SavedImage& frame)
{
    int index = -1;
    for (int i = 0; i < frame.ExtensionBlockCount; ++i) {
        const ExtensionBlock& block = frame.ExtensionBlocks[i];
        if (block.Function == GRAPHICS_EXT_FUNC_CODE && block.ByteCount == 4 && (block.Bytes[0] & 1) != 0)
            index = block.Bytes[3];
    }
    return index;
}

} // namespace

uint8_t* ReadGIF(const uint8_t* data, uint32_t length, int* width, int* height)
{
    if (data == nullptr) return nullptr;
    GifInput input{data, data + length};
    int error = 0;
    std::unique_ptr<GifFileType, CloseGif> gif(DGifOpen(&input, GIF_ReadData, &error));
    if (!gif) return nullptr;
    // The output has the logical screen's size, which seven bytes of header can set to 17 GB;
    // refused before giflib reads (and allocates for) the frames.
    if (!Image_OutsideSizeAllowed(gif->SWidth, gif->SHeight)) {
        g_DebugConsole->Output("ReadGIF :: a screen of %d x %d pixels is larger than allowed\n", gif->SWidth,
                               gif->SHeight);
        return nullptr;
    }
    if (DGifSlurp(gif.get()) != GIF_OK || gif->ImageCount < 1) {
        g_DebugConsole->Output("ReadGIF :: a GIF error occured\n");
        return nullptr;
    }

    const SavedImage& frame = gif->SavedImages[0];
    const int screenWidth = gif->SWidth;
    const int screenHeight = gif->SHeight;
    *width = screenWidth;
    *height = screenHeight;
    auto* out = static_cast<uint8_t*>(MemoryManager_Alloc(size_t(screenWidth) * size_t(screenHeight) * 4));
    const ColorMapObject* map = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
    if (!out || !map || !frame.RasterBits) return out;

    // The frame is placed at its offset on the screen; whatever of it lies outside the screen
    // is dropped, and a raster byte past the colour map leaves its pixel empty.
    const int transparent = TransparentIndex(frame);
    const GifImageDesc& desc = frame.ImageDesc;
    for (int fy = 0; fy < desc.Height; ++fy) {
        const int y = desc.Top + fy;
        if (y < 0 || y >= screenHeight) continue;
        const GifByteType* raster = frame.RasterBits + size_t(fy) * size_t(desc.Width);
        for (int fx = 0; fx < desc.Width; ++fx) {
            const int x = desc.Left + fx;
            if (x < 0 || x >= screenWidth) continue;
            const int entry = raster[fx];
            if (entry >= map->ColorCount) continue;
            uint8_t* o = out + (size_t(y) * size_t(screenWidth) + size_t(x)) * 4;
            o[0] = map->Colors[entry].Red;
            o[1] = map->Colors[entry].Green;
            o[2] = map->Colors[entry].Blue;
            o[3] = entry == transparent ? 0 : 255;
        }
    }
    return out;
}
