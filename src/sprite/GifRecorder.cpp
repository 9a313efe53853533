#include "sprite/GifRecorder.h"

#include <gif_lib.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "core/Error.h"
#include "core/IBuffer.h"
#include "lib/Buffer.h"
#include "lib/BufferTable.h"
#include "sprite/NeuQuant.h"

namespace {

constexpr int32_t kMaxSide = 65535;
constexpr int32_t kInitialBufferSize = 16384;
constexpr int32_t kNoBuffer = -1;
constexpr int kColourResolution = 8;
constexpr int kPaletteSize = 256;
// Beyond this many pixels giflib's own size arithmetic (int) would overflow.
constexpr int64_t kMaxFramePixels = std::numeric_limits<int32_t>::max();

std::vector<GifFileType*>& Table()
{
    static std::vector<GifFileType*> table;
    return table;
}

int32_t BufferOf(const GifFileType* gif)
{
    return int32_t(reinterpret_cast<intptr_t>(gif->UserData));
}

void SetBuffer(GifFileType* gif, int32_t buffer)
{
    gif->UserData = reinterpret_cast<void*>(intptr_t(buffer));
}

// giflib's output function: appends at the buffer's cursor. 0 (a failed write) when the buffer
// is gone or cannot grow; nothing is thrown back into giflib.
int WriteToBuffer(GifFileType* gif, const GifByteType* bytes, int count)
{
    try {
        Buffer_Standard* buffer = GetIBuffer(BufferOf(gif));
        if (buffer == nullptr) return 0;
        return buffer->WriteArray(BUFFER_U8, bytes, count) == 0 ? count : 0;
    } catch (...) {
        return 0;
    }
}

// The fixed palette's levels: the middle of each of the 8 (or 4) bands.
ColorMapObject* MakeFixedPalette()
{
    GifColorType colours[kPaletteSize];
    for (int r = 0; r < 8; ++r)
        for (int g = 0; g < 8; ++g)
            for (int b = 0; b < 4; ++b)
                colours[r * 32 + g * 4 + b] = {GifByteType((r * 2 + 1) * 255 / 16), GifByteType((g * 2 + 1) * 255 / 16),
                                               GifByteType((b * 2 + 1) * 255 / 8)};
    return GifMakeMapObject(kPaletteSize, colours);
}

GifFileType* Open(int32_t index)
{
    const std::vector<GifFileType*>& table = Table();
    return index >= 0 && size_t(index) < table.size() ? table[size_t(index)] : nullptr;
}

// What giflib allocated for one frame of its list.
void FreeFrameContents(SavedImage& image)
{
    GifFreeMapObject(image.ImageDesc.ColorMap);
    image.ImageDesc.ColorMap = nullptr;
    std::free(image.RasterBits);
    image.RasterBits = nullptr;
    GifFreeExtensions(&image.ExtensionBlockCount, &image.ExtensionBlocks);
}

// Closing an encoder frees neither its frames nor their extensions, so they are freed here.
void FreeFrames(SavedImage* images, int count)
{
    for (int i = 0; i < count; ++i) FreeFrameContents(images[i]);
    std::free(images);
}

// Closes the encoder without writing anything more and empties its slot; the buffer stays.
void Close(int32_t index)
{
    GifFileType* gif = Table()[size_t(index)];
    Table()[size_t(index)] = nullptr;
    SetBuffer(gif, kNoBuffer);
    FreeFrames(gif->SavedImages, gif->ImageCount);
    gif->SavedImages = nullptr;
    gif->ImageCount = 0;
    EGifCloseFile(gif, nullptr);
}

// What a frame owns until giflib has copied it.
struct FrameParts {
    SavedImage image{};
    std::vector<GifByteType> raster;

    ~FrameParts() { GifFreeMapObject(image.ImageDesc.ColorMap); }
};

// The frame's extension blocks, given to giflib's own copy of the frame (which then owns them):
// loop for ever, then the delay.
bool AddExtensions(SavedImage& image, int32_t delay)
{
    static const GifByteType kLoop[] = {1, 0, 0}; // loop for ever
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType controlBytes[4];
    const size_t controlLength = EGifGCBToExtension(&control, controlBytes);
    GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    GifByteType loop[sizeof(kLoop)];
    std::memcpy(loop, kLoop, sizeof(kLoop));
    return GifAddExtensionBlock(&image.ExtensionBlockCount, &image.ExtensionBlocks, APPLICATION_EXT_FUNC_CODE,
                                sizeof(application), application) == GIF_OK &&
           GifAddExtensionBlock(&image.ExtensionBlockCount, &image.ExtensionBlocks, CONTINUE_EXT_FUNC_CODE,
                                sizeof(loop), loop) == GIF_OK &&
           GifAddExtensionBlock(&image.ExtensionBlockCount, &image.ExtensionBlocks, GRAPHICS_EXT_FUNC_CODE,
                                int(controlLength), controlBytes) == GIF_OK;
}

} // namespace

int32_t GifRecorder_Open(int32_t width, int32_t height, const int32_t* backgroundColour)
{
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide) return -1;
    std::vector<GifFileType*>& table = Table();
    size_t slot = 0;
    while (slot < table.size() && table[slot] != nullptr) ++slot;
    if (slot == table.size()) table.resize(table.empty() ? 1 : table.size() * 2, nullptr);

    const int32_t buffer = CreateBuffer(kInitialBufferSize, BUFFER_GROW, 1);
    if (buffer < 0) return -1;
    int error = 0;
    GifFileType* gif = EGifOpen(reinterpret_cast<void*>(intptr_t(buffer)), WriteToBuffer, &error);
    if (gif == nullptr) {
        BufferTable_Free(buffer);
        return -1;
    }
    gif->SWidth = width;
    gif->SHeight = height;
    gif->SColorResolution = kColourResolution;
    gif->SBackGroundColor = 0;
    if (backgroundColour != nullptr) {
        const uint32_t colour = uint32_t(*backgroundColour);
        gif->SBackGroundColor = GifRecorder_FixedIndex(uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16));
    }
    gif->SColorMap = MakeFixedPalette();
    if (gif->SColorMap == nullptr) {
        EGifCloseFile(gif, nullptr);
        BufferTable_Free(buffer);
        return -1;
    }
    table[slot] = gif;
    return int32_t(slot);
}

bool GifRecorder_IsOpen(int32_t index)
{
    return Open(index) != nullptr;
}

int32_t GifRecorder_Background(int32_t index)
{
    const GifFileType* gif = Open(index);
    return gif != nullptr ? gif->SBackGroundColor : -1;
}

int32_t GifRecorder_AddFrame(int32_t index, const uint8_t* rgba, int32_t imageWidth, int32_t imageHeight, int32_t delay,
                             int64_t xOffset, int64_t yOffset, int32_t factor)
{
    GifFileType* gif = Open(index);
    if (gif == nullptr) return -1;
    const int64_t width = gif->SWidth;
    const int64_t height = gif->SHeight;
    const int64_t pixels = width * height;
    if (pixels > kMaxFramePixels) return -1;
    if (factor != 0 && pixels < NeuQuant::kMinimumPixels) {
        PTError("Gif too small");
        return -1;
    }

    FrameParts frame;
    try {
        frame.raster.assign(size_t(pixels), GifByteType(gif->SBackGroundColor));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    SavedImage& image = frame.image;
    image.ImageDesc = {0, 0, int(width), int(height), false, nullptr};

    // The image's pixel under frame pixel (x, y), or null where the frame reaches past it.
    const auto source = [&](int64_t x, int64_t y) -> const uint8_t* {
        const int64_t sx = x + xOffset;
        const int64_t sy = y + yOffset;
        if (sx < 0 || sy < 0 || sx >= imageWidth || sy >= imageHeight) return nullptr;
        return rgba + (sy * imageWidth + sx) * 4;
    };

    if (factor == 0) {
        image.ImageDesc.ColorMap = MakeFixedPalette();
        if (image.ImageDesc.ColorMap == nullptr) return -1;
        for (int64_t y = 0; y < height; ++y)
            for (int64_t x = 0; x < width; ++x)
                if (const uint8_t* p = source(x, y))
                    frame.raster[size_t(y * width + x)] = GifByteType(GifRecorder_FixedIndex(p[0], p[1], p[2]));
    } else {
        std::vector<uint8_t> picture;
        try {
            picture.assign(size_t(pixels) * 4, 0);
        } catch (const std::bad_alloc&) {
            return -1;
        }
        for (int64_t y = 0; y < height; ++y)
            for (int64_t x = 0; x < width; ++x)
                if (const uint8_t* p = source(x, y)) std::memcpy(&picture[size_t(y * width + x) * 4], p, 4);
        auto network = std::make_unique<NeuQuant>();
        network->Learn(picture.data(), pixels, factor);
        GifColorType colours[kPaletteSize];
        for (int i = 0; i < kPaletteSize; ++i) {
            const std::array<uint8_t, 3> c = network->Colour(i);
            colours[i] = {c[0], c[1], c[2]};
        }
        image.ImageDesc.ColorMap = GifMakeMapObject(kPaletteSize, colours);
        if (image.ImageDesc.ColorMap == nullptr) return -1;
        // Neighbouring pixels are mostly alike: a repeated colour keeps its answer, and the last
        // answer narrows the next search.
        int32_t last = -1;
        const uint8_t* previous = nullptr;
        for (int64_t i = 0; i < pixels; ++i) {
            const uint8_t* p = &picture[size_t(i) * 4];
            if (previous == nullptr || std::memcmp(p, previous, 3) != 0) last = network->Index(p[0], p[1], p[2], last);
            previous = p;
            frame.raster[size_t(i)] = GifByteType(last);
        }
    }
    image.RasterBits = frame.raster.data();
    SavedImage* added = GifMakeSavedImage(gif, &image);
    image.RasterBits = nullptr;
    if (added == nullptr) return -1;
    if (!AddExtensions(*added, delay)) {
        // Without its extensions the frame would play differently: take it back out.
        FreeFrameContents(*added);
        --gif->ImageCount;
        return -1;
    }
    return 0;
}

int32_t GifRecorder_Finish(int32_t index)
{
    GifFileType* gif = Open(index);
    if (gif == nullptr) return -1;
    const int32_t buffer = BufferOf(gif);
    // EGifSpew closes the encoder once everything is written; a failure before that leaves it
    // open, and it is closed here without writing more.
    SavedImage* frames = gif->SavedImages;
    const int frameCount = gif->ImageCount;
    // Writing the screen descriptor puts a copy of the palette in the record's place without
    // freeing the one it copied, which is so freed here.
    ColorMapObject* palette = gif->SColorMap;
    if (EGifSpew(gif) == GIF_ERROR) {
        if (gif->SColorMap != palette) GifFreeMapObject(palette);
        Close(index);
        BufferTable_Free(buffer);
        return -1;
    }
    Table()[size_t(index)] = nullptr;
    GifFreeMapObject(palette);
    FreeFrames(frames, frameCount);
    return buffer;
}

void GifRecorder_FreeAll()
{
    std::vector<GifFileType*>& table = Table();
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i] == nullptr) continue;
        const int32_t buffer = BufferOf(table[i]);
        Close(int32_t(i));
        BufferTable_Free(buffer);
    }
    table.clear();
}
