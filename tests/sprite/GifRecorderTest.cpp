// GIF recording: the animation table, the fixed palette and background indices, frames read back
// by the project's decoder and by giflib (loop extension, delay, colour maps), frames learnt by
// NeuQuant within a small colour error, and the built-ins' refusals without a surface.

#include "sprite/GifRecorder.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../core/ValueTestSupport.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "lib/Buffer.h"
#include "lib/BufferTable.h"
#include "sprite/GifBuiltins.h"
#include "sprite/NeuQuant.h"
#include "sprite/Qoi.h"
#include "sprite/ReadGIF.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Recordings and buffers live in process-wide tables. Clearing both after each test lets the next
// one count on slot 0, and on buffer 0 where a test names it directly.
class GifRecorder : public testing::Test {
protected:
    void TearDown() override
    {
        GifRecorder_FreeAll();
        BufferTable_Reset();
    }

    // The encoded animation's bytes; the buffer is deleted.
    static Bytes Finish(int32_t gif)
    {
        const int32_t buffer = GifRecorder_Finish(gif);
        EXPECT_GE(buffer, 0);
        // The bytes are copied before the buffer is freed, because m_data belongs to the buffer.
        // Only m_usedSize bytes are encoded data.
        const Buffer_Standard* bytes = GetIBuffer(buffer);
        if (bytes == nullptr) return {};
        Bytes out(bytes->m_data, bytes->m_data + bytes->m_usedSize);
        BufferTable_Free(buffer);
        return out;
    }

    // A picture of w x h pixels of the colour function's R, G, B (alpha 255).
    template <class F>
    static Bytes Picture(int w, int h, F colour)
    {
        Bytes pixels(size_t(w) * size_t(h) * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &pixels[(size_t(y) * size_t(w) + size_t(x)) * 4];
                // The colour function is called once per pixel with x running fastest, and must
                // return red, green and blue in that order.
                const std::array<uint8_t, 3> c = colour(x, y);
                p[0] = c[0];
                p[1] = c[1];
                p[2] = c[2];
                p[3] = 255;
            }
        return pixels;
    }

    // Owns the giflib handle, so the file is closed even when an assertion leaves the test early.
    struct Slurped {
        GifFileType* gif = nullptr;
        ~Slurped()
        {
            if (gif != nullptr) DGifCloseFile(gif, nullptr);
        }
    };

    // Every frame of the encoded bytes, through giflib's reader.
    static void Slurp(const Bytes& bytes, Slurped* out)
    {
        // The read position handed to giflib as user data. It lives on this function's stack, so
        // all reading has to be finished by DGifSlurp before the function returns; afterwards only
        // the decoded frames are used.
        struct Source {
            const Bytes* bytes;
            size_t at = 0;
        } source{&bytes};
        int error = 0;
        out->gif = DGifOpen(
            &source,
            [](GifFileType* gif, GifByteType* into, int count) {
                auto* s = static_cast<Source*>(gif->UserData);
                // Near the end fewer bytes are copied than asked for, and the short count tells
                // giflib that the data ran out.
                const size_t n = std::min(size_t(count), s->bytes->size() - s->at);
                std::memcpy(into, s->bytes->data() + s->at, n);
                s->at += n;
                return int(n);
            },
            &error);
        // A fatal assertion only returns from this helper, which is why it is void and fills an
        // out parameter. The caller wraps it in ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_NE(out->gif, nullptr) << error;
        ASSERT_EQ(DGifSlurp(out->gif), GIF_OK) << out->gif->Error;
    }
};

TEST_F(GifRecorder, SlotsAreReusedAndSidesChecked)
{
    EXPECT_EQ(GifRecorder_Open(64, 48, nullptr), 0);
    EXPECT_EQ(GifRecorder_Open(64, 48, nullptr), 1);
    EXPECT_GE(GifRecorder_Finish(0), 0);
    EXPECT_FALSE(GifRecorder_IsOpen(0));
    EXPECT_EQ(GifRecorder_Finish(0), -1) << "already saved";
    // The lowest free slot is used again. Slot 1 is still open, so the open after this one gets 2.
    EXPECT_EQ(GifRecorder_Open(64, 48, nullptr), 0);
    EXPECT_EQ(GifRecorder_Open(64, 48, nullptr), 2);
    // GIF stores each side in 16 bits, so 65536 does not fit and 65535 is the largest side. The
    // refused calls take no slot, as the next open gets 3.
    for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {65536, 1}, {1, -3}}) EXPECT_EQ(GifRecorder_Open(w, h, nullptr), -1);
    EXPECT_EQ(GifRecorder_Open(65535, 1, nullptr), 3);
    EXPECT_EQ(GifRecorder_AddFrame(9, nullptr, 0, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(GifRecorder_Finish(-1), -1);
}

// An encoding whose writes fail gives -1 and leaves no encoder, frame or palette behind (the
// leak checker watches).
TEST_F(GifRecorder, AFailedEncodingFreesTheEncoder)
{
    const int32_t gif = GifRecorder_Open(4, 4, nullptr);
    const Bytes grey = Picture(4, 4, [](int, int) { return std::array<uint8_t, 3>{128, 128, 128}; });
    ASSERT_EQ(GifRecorder_AddFrame(gif, grey.data(), 4, 4, 1, 0, 0, 0), 0);
    BufferTable_Free(0); // the recording's buffer, the first made
    EXPECT_EQ(GifRecorder_Finish(gif), -1);
    // The slot is closed although the encoding failed, so the caller has nothing left to free.
    EXPECT_FALSE(GifRecorder_IsOpen(gif));
}

TEST_F(GifRecorder, BackgroundColoursMapToTheFixedPalette)
{
    const struct {
        int32_t colour;
        int32_t index;
    } cases[] = {{0xFF0000, 3}, {0x0000FF, 224}, {0xFFFFFF, 255}, {0, 0}};
    // Red, the colour's low byte, fills the top three bits of the index (7 x 32 = 224) and blue
    // the bottom two (3). White gives 255, which leaves 28 for green, the three bits between them.
    for (const auto& c : cases) {
        const int32_t gif = GifRecorder_Open(4, 4, &c.colour);
        EXPECT_EQ(GifRecorder_Background(gif), c.index) << std::hex << c.colour;
    }
    // Without a background colour the index is 0, the same as for black.
    EXPECT_EQ(GifRecorder_Background(GifRecorder_Open(4, 4, nullptr)), 0);
}

TEST_F(GifRecorder, FixedPaletteFramesReadBackExactly)
{
    // Every pixel is a level of the palette, so the decoder must give it back unchanged.
    const auto level = [](int band, int bands) { return uint8_t((band * 2 + 1) * 255 / (bands * 2)); };
    const Bytes picture = Picture(16, 8, [&](int x, int y) {
        return std::array<uint8_t, 3>{level(x % 8, 8), level((x + y) % 8, 8), level(y % 4, 4)};
    });
    const int32_t gif = GifRecorder_Open(16, 8, nullptr);
    ASSERT_EQ(GifRecorder_AddFrame(gif, picture.data(), 16, 8, 5, 0, 0, 0), 0);
    const Bytes encoded = Finish(gif);
    ASSERT_EQ(std::string(encoded.begin(), encoded.begin() + 6), "GIF89a");
    int width = 0, height = 0;
    uint8_t* decoded = ReadGIF(encoded.data(), uint32_t(encoded.size()), &width, &height);
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(width, 16);
    ASSERT_EQ(height, 8);
    // Compares all four channels, so the decoder must also give back alpha 255.
    for (size_t i = 0; i < picture.size(); ++i) ASSERT_EQ(decoded[i], picture[i]) << "byte " << i;
    // The decoded pixels belong to the caller and are released through the decoder's own function.
    ImageData_Free(decoded);
}

TEST_F(GifRecorder, FramesCarryTheLoopTheDelayTheirOwnMapAndTheBackground)
{
    const int32_t white = 0xFFFFFF;
    const int32_t gif = GifRecorder_Open(6, 4, &white);
    const Bytes red = Picture(3, 2, [](int, int) { return std::array<uint8_t, 3>{255, 0, 0}; });
    // The picture is smaller than the frame and shifted: uncovered pixels keep the background.
    ASSERT_EQ(GifRecorder_AddFrame(gif, red.data(), 3, 2, 5, -1, 0, 0), 0);
    // The same picture without a shift and with a delay above 100, so the two frames can be told
    // apart by their delays.
    ASSERT_EQ(GifRecorder_AddFrame(gif, red.data(), 3, 2, 250, 0, 0, 0), 0);
    const Bytes encoded = Finish(gif);
    Slurped slurped;
    ASSERT_NO_FATAL_FAILURE(Slurp(encoded, &slurped));
    ASSERT_EQ(slurped.gif->ImageCount, 2);
    EXPECT_EQ(slurped.gif->SBackGroundColor, 255);
    const int delays[] = {5, 250};
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        const SavedImage& frame = slurped.gif->SavedImages[f];
        // Each frame brings its own 256-colour map instead of relying on a global one.
        ASSERT_NE(frame.ImageDesc.ColorMap, nullptr);
        EXPECT_EQ(frame.ImageDesc.ColorMap->ColorCount, 256);
        // giflib lists the loop extension as two blocks, the name and its data, with the graphics
        // control block after them.
        ASSERT_GE(frame.ExtensionBlockCount, 3);
        EXPECT_EQ(frame.ExtensionBlocks[0].Function, APPLICATION_EXT_FUNC_CODE);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(frame.ExtensionBlocks[0].Bytes), 11), "NETSCAPE2.0");
        ASSERT_EQ(frame.ExtensionBlocks[1].ByteCount, 3);
        // Sub-block number 1, then the loop count in two bytes, low byte first. A count of 0 means
        // repeat without end.
        EXPECT_EQ(Bytes(frame.ExtensionBlocks[1].Bytes, frame.ExtensionBlocks[1].Bytes + 3), (Bytes{1, 0, 0}));
        GraphicsControlBlock control{};
        ASSERT_EQ(DGifSavedExtensionToGCB(slurped.gif, f, &control), GIF_OK);
        // The delay passed to AddFrame is written unchanged, in hundredths of a second.
        EXPECT_EQ(control.DelayTime, delays[f]);
        EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
    }
    const GifByteType* raster = slurped.gif->SavedImages[0].RasterBits;
    // Column x of the frame shows column x + offset of the picture. With offset -1, column 0 falls
    // outside, columns 1 to 3 show the three red pixels, and 4 and 5 lie past the picture's end.
    const Bytes row0(raster, raster + 6);
    EXPECT_EQ(row0, (Bytes{255, 224, 224, 224, 255, 255})) << "red where covered, the background elsewhere";
    // Row 3 starts at raster index 18. The picture has only two rows, so this one is background
    // throughout.
    const GifByteType* last = slurped.gif->SavedImages[0].RasterBits + 3 * 6;
    EXPECT_EQ(Bytes(last, last + 6), Bytes(6, 255));
}

TEST_F(GifRecorder, QuantisedFramesStayCloseToTheirPictures)
{
    const int32_t gif = GifRecorder_Open(20, 20, nullptr);
    const Bytes small = Picture(20, 20, [](int, int) { return std::array<uint8_t, 3>{1, 2, 3}; });
    // A last argument other than 0 has the palette learnt from the picture instead of using the
    // fixed one. 20 x 20 = 400 pixels are too few for that.
    EXPECT_EQ(RaisedText([&] { GifRecorder_AddFrame(gif, small.data(), 20, 20, 0, 0, 0, 10); }), "Gif too small");
    {
        // A quiet raise returns: the frame is refused before the quantiser walks past its pixels.
        ErrorSuppressionScope quiet;
        EXPECT_EQ(GifRecorder_AddFrame(gif, small.data(), 20, 20, 0, 0, 0, 10), -1);
        // The scope hides the error but records it, which tells this refusal from a plain -1.
        EXPECT_TRUE(quiet.Seen());
    }
    const int32_t accepted = GifRecorder_Open(23, 22, nullptr);
    const Bytes fits = Picture(23, 22, [](int x, int y) {
        return std::array<uint8_t, 3>{uint8_t(x * 10), uint8_t(y * 10), 90};
    });
    // 23 x 22 = 506 pixels are enough, so the limit lies somewhere above 400 and no higher than
    // this.
    EXPECT_EQ(GifRecorder_AddFrame(accepted, fits.data(), 23, 22, 0, 0, 0, 10), 0);

    // The sampling factor: at 1 the network learns from every pixel, and larger values learn from
    // fewer, trading colour accuracy for speed.
    for (int32_t factor : {1, 10, 30}) {
        SCOPED_TRACE(factor);
        // Smooth ramps with far more than 256 colours, so an exact result is impossible. The
        // divisors are the largest x, y and x + y (95, 63 and 158), which makes each channel run
        // from 0 to 255.
        const Bytes picture = Picture(96, 64, [](int x, int y) {
            return std::array<uint8_t, 3>{uint8_t(x * 255 / 95), uint8_t(y * 255 / 63), uint8_t((x + y) * 255 / 158)};
        });
        const int32_t recording = GifRecorder_Open(96, 64, nullptr);
        ASSERT_EQ(GifRecorder_AddFrame(recording, picture.data(), 96, 64, 0, 0, 0, factor), 0);
        const Bytes encoded = Finish(recording);
        int width = 0, height = 0;
        uint8_t* decoded = ReadGIF(encoded.data(), uint32_t(encoded.size()), &width, &height);
        ASSERT_NE(decoded, nullptr);
        double error = 0;
        size_t channels = 0;
        for (size_t i = 0; i < picture.size(); ++i) {
            // Alpha is left out of the average; being equal on both sides, it would only make the
            // error look smaller.
            if (i % 4 == 3) continue;
            error += std::abs(int(decoded[i]) - int(picture[i]));
            ++channels;
        }
        ImageData_Free(decoded);
        // The mean difference per colour channel, on a scale of 0 to 255. Single pixels may be
        // further off.
        EXPECT_LE(error / double(channels), 8.0);
    }
}

TEST_F(GifRecorder, UncoveredPixelsOfAQuantisedFrameTakeTheColourNearestBlack)
{
    // Red is 200 in each pixel, so black cannot come from the picture itself.
    const Bytes picture = Picture(32, 32, [](int x, int y) {
        return std::array<uint8_t, 3>{200, uint8_t(x * 7), uint8_t(y * 7)};
    });
    const int32_t gif = GifRecorder_Open(40, 32, nullptr);
    ASSERT_EQ(GifRecorder_AddFrame(gif, picture.data(), 32, 32, 0, 0, 0, 1), 0);
    const Bytes encoded = Finish(gif);
    int width = 0, height = 0;
    uint8_t* decoded = ReadGIF(encoded.data(), uint32_t(encoded.size()), &width, &height);
    ASSERT_NE(decoded, nullptr);
    // Pixel (36, 5) lies in columns 32 to 39, which the 32-wide picture does not reach.
    const uint8_t* uncovered = decoded + (5 * 40 + 36) * 4;
    EXPECT_EQ(uncovered[0], 0) << "reserved black";
    EXPECT_EQ(uncovered[1], 0);
    EXPECT_EQ(uncovered[2], 0);
    ImageData_Free(decoded);
}

TEST_F(GifRecorder, NeuQuantKeepsItsReservedColoursAndFindsThem)
{
    NeuQuant network;
    const Bytes picture = Picture(32, 32, [](int x, int y) {
        return std::array<uint8_t, 3>{uint8_t(x * 8), uint8_t(y * 8), 128};
    });
    // The second argument counts pixels, not bytes; each pixel takes four bytes.
    network.Learn(picture.data(), 32 * 32, 1);
    // Goes from a colour to its palette index and back, so a reserved colour must come back
    // exactly.
    const auto nearest = [&](uint8_t r, uint8_t g, uint8_t b) { return network.Colour(network.Index(r, g, b)); };
    // Neither black nor white occurs in the picture, where blue is 128 throughout, so both must
    // come from reserved entries.
    EXPECT_EQ(nearest(0, 0, 0), (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(nearest(255, 255, 255), (std::array<uint8_t, 3>{255, 255, 255}));
    EXPECT_EQ(nearest(0, 0, 128), (std::array<uint8_t, 3>{0, 0, 128})) << "the first pixel sampled";
    // After learning, the entries are ordered by rising green, and equal neighbours are allowed.
    for (int i = 1; i < NeuQuant::kEntries; ++i) EXPECT_LE(network.Colour(i - 1)[1], network.Colour(i)[1]) << i;
}

// The built-ins without a graphics device: no surface exists, so a frame is refused.
TEST_F(GifRecorder, TheBuiltInsRefuseWhatIsNotThere)
{
    // Starts from an empty function table, so the names found below are those registered by the
    // next call.
    Code_Function_Free();
    RegisterGifFunctions();
    const auto call = [](const char* name, std::vector<double> values) {
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
        // The vector gets its full size at once, because growing it later would invalidate the
        // pointers collected below.
        std::vector<RValue> args(values.size());
        std::vector<RValue*> pointers;
        for (size_t i = 0; i < values.size(); ++i) {
            RValue_MakeReal(&args[i], values[i]);
            pointers.push_back(&args[i]);
        }
        RValue result;
        // A built-in that sets no result leaves it undefined, which is returned as NaN. NaN equals
        // nothing, so the comparisons below then fail.
        RValue_MakeUndefined(&result);
        CallBuiltinByIndex(nullptr, nullptr, &result, int(args.size()), id, pointers.data());
        return result.Kind() == VALUE_REAL ? result.val : NAN;
    };
    EXPECT_EQ(RaisedText([&] { call("gif_open", {64}); }), "gif_open: must specify dimensions for gif");
    // The refused call before this one took no slot, so the first animation is 0.
    EXPECT_EQ(call("gif_open", {64, 48}), 0);
    EXPECT_EQ(call("gif_add_surface", {0, 12, 5}), -1) << "no such surface";
    EXPECT_EQ(call("gif_add_surface", {4, 12, 5}), -1) << "no such animation";
    EXPECT_EQ(call("gif_save_buffer", {3}), -1);
    // A refused frame leaves the animation open, and it can still be saved without any frames.
    const double buffer = call("gif_save_buffer", {0});
    EXPECT_GE(buffer, 0);
    BufferTable_Free(int32_t(buffer));
    // Removes the registered functions again, so that later tests do not find them.
    Code_Function_Free();
}

} // namespace
