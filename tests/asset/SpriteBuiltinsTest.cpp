// The sprite built-ins on a packed game's sprites and on sprites made at run time: the getters
// and their -1 for a missing sprite, the box edges as integers, the setters, and making, copying
// and deleting sprites with their messages.

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <limits>

#include <unistd.h>

#include "AssetGameSupport.h"
#include "WorldTestSupport.h"
#include "core/Console.h"
#include "runner/data/format/SpriteFormat.h"
#include "runner/builtins/Builtins.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Wiring.h"
#include "runner/world/SpatialIndex.h"
#include "lib/LoadSave.h"
#include "sprite/Bitmap.h"
#include "sprite/BitmapLoader.h"
#include "sprite/CBitmap32.h"
#include "sprite/ReadPNG.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteRuntime.h"
#include "sprite/SpriteTable.h"
#include "TextureWriter.h"

namespace {

// spr_box: two 8 x 6 frames, origin (2, 3), a manual box, 12 frames per second; spr_dot: one
// 4 x 4 frame with an automatic box.
class SpriteBuiltins : public AssetGame {
protected:
    // Packs the two sprites and starts the game with them. The place in game.sprites becomes the
    // sprite's id, which kBox and kDot rely on.
    void SetUp() override
    {
        AssetGame::SetUp();
        PackGame game = Game();
        Pack_DefaultTextureGroups(&game.textures);
        PackSprite box = SolidSprite(&game, "spr_box", 8, 6, 2);
        box.originX = 2;
        box.originY = 3;
        // Manual mode is what lets sprite_set_bbox change the edges; the tests of the edges depend
        // on it.
        box.bboxMode = SPRITE_BBOX_MANUAL;
        box.manualBox = {1, 1, 6, 4};
        box.playbackSpeed = 12;
        box.playbackSpeedType = 0;
        game.sprites = {box, SolidSprite(&game, "spr_dot", 4, 4, 1)};
        ASSERT_TRUE(StartWithSprites(game));
    }

    // Ids of the packed sprites. They take up 0 and 1, so the first sprite a test makes gets 2.
    static constexpr int32_t kBox = 0;
    static constexpr int32_t kDot = 1;
};

// Every getter that gives a number, in the order of the expected values in the test below. All of
// them answer -1 for a missing sprite.
const char* const kGetters[] = {"sprite_get_number",      "sprite_get_width",    "sprite_get_height",
                                "sprite_get_xoffset",     "sprite_get_yoffset",  "sprite_get_bbox_mode",
                                "sprite_get_bbox_left",   "sprite_get_bbox_top", "sprite_get_bbox_right",
                                "sprite_get_bbox_bottom", "sprite_get_speed",    "sprite_get_speed_type"};

TEST_F(SpriteBuiltins, GettersOfDataFileSpritesAndOfMissingOnes)
{
    // One value for each name in kGetters, in the same order: 2 frames, 8 by 6, origin 2 and 3,
    // the box mode and its four edges, then the speed and its type.
    const double box[] = {2, 8, 6, 2, 3, SPRITE_BBOX_MANUAL, 1, 1, 6, 4, 12, 0};
    // A getter added to one list but not to the other stops the build here, before the loop could
    // pair the wrong values.
    static_assert(std::size(box) == std::size(kGetters));
    for (size_t i = 0; i < std::size(kGetters); ++i) EXPECT_EQ(Real(Call(kGetters[i], R(kBox))), box[i]) << kGetters[i];
    EXPECT_EQ(Text(Call("sprite_get_name", R(kDot))), "spr_dot");
    EXPECT_EQ(Real(Call("sprite_exists", R(kDot))), 1);

    TErrStreamConsole debug;
    // Sends the debug console into a buffer until the end of the test, so that the text about
    // missing sprites can be read below.
    ConsoleRedirect redirect(g_DebugConsole, &debug);
    // Below the first id, just past the last one, and far outside the table.
    for (double missing : {-1.0, 2.0, 40.0}) {
        for (const char* getter : kGetters) EXPECT_EQ(Real(Call(getter, R(missing))), -1) << getter << " " << missing;
        EXPECT_EQ(Real(Call("sprite_exists", R(missing))), 0);
    }
    EXPECT_EQ(Text(Call("sprite_get_name", R(-1))), "<undefined>");
    EXPECT_NE(debug.GetText().find("Sprite id 40 not found\n"), std::string::npos);
    // These names are registered and can be called, but they answer 0 whatever they are given.
    for (const char* unused : {"sprite_get_tpe", "sprite_set_cache_size", "sprite_set_cache_size_ext"})
        EXPECT_EQ(Real(Call(unused, R(kBox), R(1), R(1))), 0) << unused;
}

TEST_F(SpriteBuiltins, BoxEdgesAreTruncatedAndWhatNoIntegerHoldsIsZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        // The fraction is cut towards zero, so 3.9 gives 3 and -3.9 gives -3, not -4. NaN, the
        // infinities and 1e20, which is beyond even a 64-bit integer, give 0.
        double edge, left;
    } cases[] = {{3.9, 3}, {-0.5, 0}, {-3.9, -3}, {nan, 0}, {1e20, 0}, {-1e20, 0}, {INFINITY, 0}};
    for (const auto& c : cases) {
        Call("sprite_set_bbox", R(kBox), R(c.edge), R(1), R(6), R(4));
        const double left = Real(Call("sprite_get_bbox_left", R(kBox)));
        EXPECT_EQ(left, c.left) << c.edge;
        if (c.left == 0) {
            // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign has to be looked at separately.
            // Cutting -0.5 as a floating-point number would leave -0.0; going through an integer
            // leaves a plain 0.
            EXPECT_FALSE(std::signbit(left)) << c.edge;
        }
    }
}

TEST_F(SpriteBuiltins, SettersLeaveWhatTheirModeForbids)
{
    // Not manual: the box stays.
    const double before = Real(Call("sprite_get_bbox_right", R(kDot)));
    // spr_dot has an automatic box, so the edges given here are ignored and the right edge stays
    // what it was.
    Call("sprite_set_bbox", R(kDot), R(0), R(0), R(99), R(99));
    EXPECT_EQ(Real(Call("sprite_get_bbox_right", R(kDot))), before);
    // One value below the modes and one above them. Both are dropped, and the manual mode from
    // SetUp stays.
    for (double mode : {-1.0, 3.0}) {
        Call("sprite_set_bbox_mode", R(kBox), R(mode));
        EXPECT_EQ(Real(Call("sprite_get_bbox_mode", R(kBox))), SPRITE_BBOX_MANUAL) << mode;
    }
    // A valid mode is taken, which shows that the two before were refused for their value and not
    // because the mode is fixed.
    Call("sprite_set_bbox_mode", R(kBox), R(1));
    EXPECT_EQ(Real(Call("sprite_get_bbox_mode", R(kBox))), 1);
    Call("sprite_set_offset", R(kBox), R(4), R(5));
    EXPECT_EQ(Real(Call("sprite_get_xoffset", R(kBox))), 4);
    EXPECT_EQ(Real(Call("sprite_get_yoffset", R(kBox))), 5);
    // Speed and speed type are set in one call, and the fraction 0.5 is kept.
    Call("sprite_set_speed", R(kBox), R(0.5), R(1));
    EXPECT_EQ(Real(Call("sprite_get_speed", R(kBox))), 0.5);
    EXPECT_EQ(Real(Call("sprite_get_speed_type", R(kBox))), 1);
    // A missing sprite: nothing, and no failure.
    for (const char* setter : {"sprite_set_offset", "sprite_set_bbox", "sprite_set_bbox_mode"})
        Call(setter, R(40), R(1), R(1), R(1), R(1));
}

TEST_F(SpriteBuiltins, MakingCopyingAndDeletingSprites)
{
    // An unreadable surface still gives a new, empty sprite.
    const int32_t empty = int32_t(
        Real(Call("sprite_create_from_surface", R(-7), R(0), R(0), R(4), R(4), R(0), R(0), R(0), R(0))));
    EXPECT_EQ(empty, 2);
    EXPECT_EQ(Real(Call("sprite_exists", R(empty))), 1);
    // The sprite takes a slot and exists, but has no frames.
    EXPECT_EQ(Real(Call("sprite_get_number", R(empty))), 0);

    // Tries to add a frame from a surface that cannot be read and returns the raised text. That
    // makes a refusal and a quiet call comparable, since RaisedText gives "(no error)" when
    // nothing was raised.
    auto addFromSurface = [](int32_t sprite) {
        return RaisedText(
            [&] { Call("sprite_add_from_surface", R(sprite), R(-7), R(0), R(0), R(4), R(4), R(0), R(0)); });
    };
    // A sprite straight from the data file is refused before the surface matters.
    EXPECT_NE(
        addFromSurface(kBox).find("sprite_add_from_surface() requires the destination sprite to have been duplicated"),
        std::string::npos);
    const int32_t copy = int32_t(Real(Call("sprite_duplicate", R(kBox))));
    EXPECT_EQ(copy, 3);
    EXPECT_EQ(Real(Call("sprite_get_number", R(copy))), 2);
    EXPECT_EQ(Real(Call("sprite_get_width", R(copy))), 8);
    // A sprite of bitmaps (as a duplicate is once its pages can be read back) takes frames.
    const std::vector<uint8_t> pixels(4 * 4 * 4, 0xFF);
    const std::unique_ptr<IBitmap> bitmap = BitmapLoader_FromRGBA(pixels.data(), 4, 4)->GetBitmap(0);
    // Gives the empty sprite one 4 x 4 bitmap frame, so that its duplicate holds a bitmap as well.
    Sprite_SetFromBitmap(Sprite_Get(empty), bitmap.get(), true, false, false, false, 0, 0, true);
    const int32_t bitmapCopy = int32_t(Real(Call("sprite_duplicate", R(empty))));
    EXPECT_EQ(addFromSurface(bitmapCopy), "(no error)");
    // The call raised nothing, but the surface could not be read, so the count stays at the one
    // frame copied with the sprite.
    EXPECT_EQ(Real(Call("sprite_get_number", R(bitmapCopy))), 1);
    EXPECT_EQ(Real(Call("sprite_duplicate", R(40))), -1);

    Call("sprite_assign", R(empty), R(kDot));
    EXPECT_EQ(Real(Call("sprite_get_width", R(empty))), 4);
    EXPECT_EQ(Real(Call("sprite_get_number", R(empty))), 1);

    EXPECT_EQ(Real(Call("sprite_delete", R(40))), -1);
    EXPECT_EQ(Real(Call("sprite_delete", R(copy))), 1);
    // The id now behaves like one that was never used: the getters give -1, the name is
    // "<undefined>", and deleting it once more gives -1 instead of 1.
    EXPECT_EQ(Real(Call("sprite_get_width", R(copy))), -1);
    EXPECT_EQ(Text(Call("sprite_get_name", R(copy))), "<undefined>");
    EXPECT_EQ(Real(Call("sprite_delete", R(copy))), -1);
}

TEST_F(SpriteBuiltins, UnsupportedKindsRaiseTheDestinationFirst)
{
    // The kinds are tried on duplicates, so that spr_dot itself stays an ordinary sprite for the
    // rows that need one.
    const int32_t vector = int32_t(Real(Call("sprite_duplicate", R(kDot))));
    const int32_t skeleton = int32_t(Real(Call("sprite_duplicate", R(kDot))));
    // Only the type field is changed and the data stays that of a bitmap sprite. That is enough,
    // because the built-ins decide by this field before they use the data.
    Sprite_Get(vector)->m_type = SPRITE_TYPE_VECTOR;
    Sprite_Get(skeleton)->m_type = SPRITE_TYPE_SKELETON;
    const struct {
        std::function<void()> call;
        // The rows fix the order of the checks: missing sprites, then vector on the destination,
        // then on the source, and skeleton after that. So a vector destination is reported even
        // when the source is a skeleton, while a skeleton destination with a vector source is
        // reported for the source.
        const char* message;
    } errors[] = {
        {[] { Call("sprite_assign", R(40), R(kDot)); }, "Cannot assign to or from non-existing sprite"},
        {[] { Call("sprite_merge", R(kDot), R(40)); }, "Cannot merge to or from non-existing sprite"},
        {[&] { Call("sprite_assign", R(vector), R(skeleton)); },
         "sprite_assign: not supported for vector sprites - destination sprite is a vector sprite"},
        {[&] { Call("sprite_assign", R(skeleton), R(vector)); },
         "sprite_assign: not supported for vector sprites - source sprite is a vector sprite"},
        {[&] { Call("sprite_merge", R(skeleton), R(kDot)); },
         "sprite_merge: not supported for skeleton based sprites - destination sprite is a skeleton sprite"},
        {[&] { Call("sprite_assign", R(kDot), R(skeleton)); },
         "sprite_assign: not supported for skeleton based sprites - source sprite is a skeleton sprite"},
        {[&] { Call("sprite_duplicate", R(vector)); }, "sprite_duplicate: not supported for vector sprites"},
        {[&] { Call("sprite_duplicate", R(skeleton)); }, "sprite_duplicate: not supported for skeleton based sprites"},
        {[&] { Call("sprite_add_from_surface", R(vector), R(-7), R(0), R(0), R(4), R(4), R(0), R(0)); },
         "sprite_add_from_surface: not supported with vector sprites"},
        {[&] { Call("sprite_set_alpha_from_sprite", R(kDot), R(vector)); },
         "sprite to derive transparency from is a vector sprite"},
    };
    for (const auto& e : errors) EXPECT_NE(RaisedText(e.call).find(e.message), std::string::npos) << e.message;
    // The types are put back to match the data the sprites really hold before the fixture takes
    // the game down.
    Sprite_Get(vector)->m_type = SPRITE_TYPE_BITMAP;
    Sprite_Get(skeleton)->m_type = SPRITE_TYPE_BITMAP;
}

TEST_F(SpriteBuiltins, NineSliceSettingsAreTheSpritesOwn)
{
    const TestValue first = Call("sprite_get_nineslice", R(kDot));
    const TestValue second = Call("sprite_get_nineslice", R(kDot));
    ASSERT_EQ(first.get()->Kind(), VALUE_OBJECT);
    // Two calls give the very same object, not a copy each, so a change made through one is seen
    // through the other and by the sprite.
    EXPECT_EQ(first.get()->AsObject(), second.get()->AsObject());
    EXPECT_EQ(first.get()->AsObject(), Sprite_Get(kDot)->m_nineSlice);

    TErrStreamConsole debug;
    ConsoleRedirect redirect(g_DebugConsole, &debug);
    // A number that is no object is refused with a message, and the sprite keeps its settings, as
    // the pointer check below shows.
    EXPECT_EQ(Real(Call("sprite_set_nineslice", R(kDot), R(5))), -1);
    EXPECT_NE(debug.GetText().find("Invalid second argument passed to sprite_set_nineslice() - should be a nineslice "
                                   "object\n"),
              std::string::npos);
    EXPECT_EQ(Sprite_Get(kDot)->m_nineSlice, first.get()->AsObject());
    // Here -1 is a request to remove the settings. The call returns -1 just as the refused one
    // did, so the outcome shows only in m_nineSlice.
    EXPECT_EQ(Real(Call("sprite_set_nineslice", R(kDot), R(-1))), -1);
    EXPECT_EQ(Sprite_Get(kDot)->m_nineSlice, nullptr);

    const TestValue made = Call("sprite_nineslice_create");
    Call("sprite_set_nineslice", R(kDot), made);
    // The sprite takes the object that was passed, not a copy of it.
    EXPECT_EQ(Sprite_Get(kDot)->m_nineSlice, made.get()->AsObject());

    EXPECT_EQ(Real(Call("sprite_get_nineslice", R(40))), -1);
    EXPECT_NE(debug.GetText().find("Sprite id 40 not found\n"), std::string::npos);
    // Too few arguments raise an error, while a missing sprite only writes to the console and
    // gives -1.
    EXPECT_NE(RaisedText([] {
                  Call("sprite_get_nineslice");
              }).find("Invalid number of arguments to sprite_get_nineslice() - should be 1 argument"),
              std::string::npos);
    EXPECT_NE(RaisedText([] {
                  Call("sprite_set_nineslice", R(kDot));
              }).find("Invalid number of arguments passed to sprite_set_nineslice() - should be 2 arguments"),
              std::string::npos);
}

TEST_F(SpriteBuiltins, CollisionMasksTakeAnyToleranceAsAByte)
{
    const int32_t made = Sprite_Add(new CSprite(), "spr_made");
    // Every channel is 0x80, so each pixel has an alpha of 128, in the middle of the byte range.
    const std::vector<uint8_t> pixels(4 * 4 * 4, 0x80);
    const std::unique_ptr<IBitmap> bitmap = BitmapLoader_FromRGBA(pixels.data(), 4, 4)->GetBitmap(0);
    Sprite_SetFromBitmap(Sprite_Get(made), bitmap.get(), true, false, false, false, 0, 0, true);
    const struct {
        // The tolerances reach past both ends of a byte, from -5 up to 2147483647, the largest
        // signed 32-bit number, with 255 as the last one that fits. None of them may fail, and the
        // kind alone decides the result: 1 gives a mask that is not precise, 0 and 2 a precise
        // one.
        double kind, tolerance;
        bool precise;
    } cases[] = {{0, 1000, true}, {1, -5, false}, {0, 255, true}, {2, 2147483647, true}};
    for (const auto& c : cases) {
        Call("sprite_collision_mask", R(made), R(0), R(1), R(0), R(0), R(3), R(3), R(c.kind), R(c.tolerance));
        EXPECT_EQ(Sprite_Get(made)->m_precise, c.precise) << c.tolerance;
    }
    // A missing sprite is passed over without an error, unlike the vector sprite that follows.
    Call("sprite_collision_mask", R(40), R(0), R(1), R(0), R(0), R(3), R(3), R(0), R(0));
    Sprite_Get(made)->m_type = SPRITE_TYPE_VECTOR;
    EXPECT_NE(RaisedText([&] {
                  Call("sprite_collision_mask", R(made), R(0), R(1), R(0), R(0), R(3), R(3), R(0), R(0));
              }).find("sprite_collision_mask: not supported for vector sprites"),
              std::string::npos);
    Sprite_Get(made)->m_type = SPRITE_TYPE_BITMAP;
}

// The decoded pixels of a PNG file the save area holds, as RGBA words; empty when it cannot be read.
std::vector<uint32_t> SavedPicture(const char* name, int* width, int* height)
{
    std::ifstream file(LoadSave_ResolveReadPath(name), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // The decoder fills in width and height, so callers must not rely on them when the returned
    // list is empty.
    const uint8_t* pixels = ReadPNG_Decode(bytes.data(), uint32_t(bytes.size()), width, height, false);
    if (pixels == nullptr) return {};
    std::vector<uint32_t> words(size_t(*width) * size_t(*height));
    // The decoded pixels are copied out first, because the next call frees the decoder's context.
    std::memcpy(words.data(), pixels, words.size() * 4);
    ReadPNG_FreeContext();
    return words;
}

TEST_F(SpriteBuiltins, SavedFramesAndStripsArePixelForPixel)
{
    // Three frames of a 4 x 3 sprite, the middle one 2 x 2 (as a frame added from a smaller
    // surface would be before it is stretched).
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("sprite_save_" + std::to_string(getpid()));
    // The process id in the name keeps test runs that go on at the same time out of each other's
    // files.
    std::filesystem::create_directories(root);
    // Saving and reading back use the same directory, so SavedPicture finds what the built-ins
    // wrote.
    LoadSave_SetDirectories(root.c_str(), root.c_str());
    const int32_t made = Sprite_Add(new CSprite(), "spr_made");
    std::vector<uint8_t> pixels(4 * 3 * 4);
    // A step of 7 gives all 48 bytes different values even where they wrap at 256, so a swapped
    // channel, row or column shows up. The alpha bytes vary too, so a saver that made pixels
    // opaque would be noticed.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7 + 1);
    const std::unique_ptr<IBitmap> bitmap = BitmapLoader_FromRGBA(pixels.data(), 4, 3)->GetBitmap(0);
    CSprite* sprite = Sprite_Get(made);
    Sprite_SetFromBitmap(sprite, bitmap.get(), true, false, false, false, 0, 0, true);
    // The frames are added to the list directly, past the functions that would keep the sprite in
    // step, so m_frameCount is set by hand once all three are there.
    sprite->m_bitmaps.push_back(std::make_unique<CBitmap32>(2, 2, 0x336699));
    sprite->m_bitmaps.push_back(std::make_unique<CBitmap32>(*sprite->m_bitmaps[0]));
    sprite->m_frameCount = 3;

    Call("sprite_save_strip", R(made), S("strip.png"));
    int width = 0, height = 0;
    const std::vector<uint32_t> strip = SavedPicture("strip.png", &width, &height);
    // Three frames side by side, each as wide as the sprite: 3 * 4 = 12.
    ASSERT_EQ(width, 12);
    ASSERT_EQ(height, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 12; ++x) {
            // Every strip column leads back to a frame and a column in it. For x = 6 that is frame
            // 1, column 2, which lies outside the 2 x 2 frame.
            const CBitmap32& frame = *sprite->m_bitmaps[size_t(x / 4)];
            const int fx = x % 4;
            // Where the frame has no pixel, the strip holds opaque black.
            const uint32_t expected = fx < frame.GetWidth() && y < frame.GetHeight()
                                          ? frame.Pixels()[y * frame.GetWidth() + fx]
                                          : 0xFF000000u;
            EXPECT_EQ(strip[size_t(y * 12 + x)], expected) << x << ", " << y;
        }

    // A frame index wraps; the small frame keeps the rest of the picture clear.
    Call("sprite_save", R(made), R(4), S("frame.png"));
    const std::vector<uint32_t> frame = SavedPicture("frame.png", &width, &height);
    ASSERT_EQ(width, 4);
    ASSERT_EQ(height, 3);
    // The uncovered part is 0 here, fully transparent, where the strip above had opaque black. The
    // two savers fill the gap differently.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(frame[size_t(y * 4 + x)], x < 2 && y < 2 ? sprite->m_bitmaps[1]->Pixels()[y * 2 + x] : 0u);

    // Frames without bitmaps (the data file's) save nothing and say so.
    TErrStreamConsole debug;
    ConsoleRedirect redirect(g_DebugConsole, &debug);
    // The packed sprite has its picture on a texture page and not in m_bitmaps, so both calls stop
    // with a message of their own.
    Call("sprite_save", R(kBox), R(0), S("box.png"));
    Call("sprite_save_strip", R(kBox), S("box.png"));
    EXPECT_NE(debug.GetText().find("sprite_save() failed - no bitmap data available\n"), std::string::npos);
    EXPECT_NE(debug.GetText().find("sprite_save_strip() failed - Missing bitmap data\n"), std::string::npos);
    // Either the name leads to no path, or nothing can be opened there; both mean that no file was
    // written.
    EXPECT_TRUE(LoadSave_ResolveReadPath("box.png").empty() ||
                !std::ifstream(LoadSave_ResolveReadPath("box.png")).good());
    // A strip whose bytes no bitmap can hold is refused before anything is made.
    sprite->m_width = 1 << 20;
    sprite->m_height = 1 << 10;
    Call("sprite_save_strip", R(made), S("huge.png"));
    EXPECT_NE(debug.GetText().find("sprite_save_strip() failed - the strip is too large\n"), std::string::npos);
    // The size is set back to that of the real bitmaps, so nothing later works with the huge one.
    sprite->m_width = 4;
    sprite->m_height = 3;
    // The directories are process-wide, so they are cleared before the folder they name is
    // removed.
    LoadSave_SetDirectories("", "");
    std::filesystem::remove_all(root);
}

TEST_F(SpriteBuiltins, TheSpeedRowsNeedACurrentDataFile)
{
    // The game that SetUp started has these functions, which makes their absence below a result of
    // the other data file.
    EXPECT_GE(Function_FindBuiltin("sprite_get_speed"), 0);
    // The running game is cleared away first, then the wiring is installed again for the second
    // start. Starting without the reset would leave the functions of the first game in place.
    Runtime_Reset();
    Wiring_Install();
    ASSERT_TRUE(Start(Game(1)));
    for (const char* name : {"sprite_set_speed", "sprite_get_speed_type", "sprite_get_speed"})
        EXPECT_LT(Function_FindBuiltin(name), 0) << name;
    // The other sprite functions are still there, so the table was filled and only the speed rows
    // were left out.
    EXPECT_GE(Function_FindBuiltin("sprite_get_width"), 0);
}

using SpriteBuiltinBoxes = WorldTest;

// The box stays in modes 0 and 1, but the instances showing the sprite are marked all the same.
TEST_F(SpriteBuiltinBoxes, ChangesMarkTheInstancesShowingTheSprite)
{
    // This fixture starts no game, so the functions are registered by hand before
    // CallBuiltinByName can find them.
    RegisterAllFunctions();
    const int32_t sprite = Sprite_Add(new CSprite(), "spr_made");
    AddObject(0);
    CInstance* showing = MakeInstance(0, 100001);
    // Only the sprite index sets the two instances apart; object and flags are the same. Whatever
    // marks one and not the other must have looked at the sprite shown.
    showing->m_spriteIndex = sprite;
    CInstance* other = MakeInstance(0, 100002);
    other->m_spriteIndex = -1;
    // Solid, so that they take part in the spatial index.
    showing->SetFlag(INSTANCE_SOLID, true);
    other->SetFlag(INSTANCE_SOLID, true);
    // None of the three has to change the box to count as a change. Mode 3, for one, is refused by
    // the setter, yet the instance must still be marked.
    const struct {
        const char* name;
        std::vector<TestValue> args;
    } changes[] = {
        {"sprite_set_bbox",
         {TestValue::Real(sprite), TestValue::Real(0), TestValue::Real(0), TestValue::Real(9), TestValue::Real(9)}},
        {"sprite_set_bbox_mode", {TestValue::Real(sprite), TestValue::Real(3)}},
        {"sprite_set_offset", {TestValue::Real(sprite), TestValue::Real(1), TestValue::Real(1)}},
    };
    for (auto c : changes) {
        // Empties the queue left by the row before or by the setup. Together with the cleared
        // flags this makes sure that a mark found after the call comes from that call.
        CollisionTree_RefreshDirty();
        showing->SetFlag(INSTANCE_BBOX_DIRTY, false);
        other->SetFlag(INSTANCE_BBOX_DIRTY, false);
        // If the instance were still queued, the check after the call would pass without the
        // built-in doing anything.
        ASSERT_FALSE(showing->m_dirtyLink.linked);
        CallBuiltinByName(c.name, c.args);
        // The flag makes the instance work out its box again, and the queue below brings the new
        // box to the spatial index. Both are needed, or collisions would go by the old place.
        EXPECT_NE(showing->m_instanceFlags & INSTANCE_BBOX_DIRTY, 0u) << c.name;
        // Queued for the spatial index too; an instance showing another sprite is left alone.
        EXPECT_TRUE(showing->m_dirtyLink.linked) << c.name;
        EXPECT_EQ(other->m_instanceFlags & INSTANCE_BBOX_DIRTY, 0u) << c.name;
        EXPECT_FALSE(other->m_dirtyLink.linked) << c.name;
    }
}

} // namespace
