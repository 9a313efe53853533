// Sprite, texture and tileset information as scripts read it: UV arrays of frames and of texture
// values, the no-entry answers for values that name nothing (never followed under
// AddressSanitizer), sprite_get_info's members, the texture switches and the global scale.
#include "draw/TextureInfoBuiltins.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "../core/ScriptValuesScope.h"
#include "../core/ValueTestSupport.h"
#include "GfxTestCommon.h"
#include "RecordTestSupport.h"
#include "RowSpriteSupport.h"
#include "core/Error.h"
#include "core/ObjectBase.h"
#include "runner/world/Instance.h"
#include "SkeletonWriter.h"
#include "runner/data/DataReader.h"
#include "skeleton/SkeletonRender.h"
#include "skeleton/SkeletonSprite.h"
#include "sprite/Background.h"
#include "sprite/WritePNG.h"
#include "sprite/Image.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"

namespace {

using TV = TestValue;

// Each test starts with one 64 x 32 page and the three-frame sprite "spr_strip" cut from it. The
// instance is passed to the built-ins as self, so a test sets its image index to steer the frame
// that is chosen.
class TextureInfo : public RecordedDeviceFixture {
protected:
    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        GfxTest_WirePages();
        // Held in an optional so that the scope starts after the base fixture's SetUp and ends in
        // TearDown before the base fixture's own, which a plain member could not do.
        m_values.emplace();
        // The pixels stay zero because the tests look at extents and coordinates, not at colours.
        static const uint8_t kPixels[64 * 32 * 4] = {};
        m_page = TexturePage_CreateFromRGBA(64, 32, kPixels, sizeof kPixels);
        // Three 16 x 8 frames in a row at y 4, each trimmed from a 20 x 10 original.
        CSprite* sprite = DrawTest_RowSprite(3, TexturePageEntry{0, 4, 16, 8, 1, 2, 16, 8, 20, 10, int16_t(m_page)}, 20,
                                             10);
        // The origin (2, 3) differs from the trim offset (1, 2), so "xoffset" of the sprite and
        // "x_offset" of a frame cannot be mistaken for each other below.
        sprite->m_originX = 2;
        sprite->m_originY = 3;
        m_sprite = sprite;
        m_index = Sprite_Add(sprite, "spr_strip");
        m_instance = new CInstance(0, 0, 100001, -1, false);
    }
    void TearDown() override
    {
        // Teardown goes from users to used: the instance, then the sprites, whose entries name the
        // page, and the pages after them, while the device is still up.
        delete m_instance;
        Sprite_FreeAll();
        m_values.reset();
        TexturePage_FreeAll();
        // The scale is process-wide and the global scale test leaves it at 4, so it is put back to
        // 1 for whichever test runs next.
        Image_SetGlobalTextureScale(1);
        RecordedDeviceFixture::TearDown();
    }

    // Runs a built-in directly, with m_instance as self and null as other. The result starts
    // undefined, so a built-in that writes nothing reads back as undefined. args is taken by value
    // and outlives the call, which keeps what the borrowed copies refer to alive.
    TV Call(BuiltinFunction function, std::vector<TV> args)
    {
        // Borrowed copies: the call reads its arguments as one array.
        std::vector<RValue> values;
        for (TV& arg : args) values.push_back(*arg.get());
        TV result = TV::Undefined();
        function(result.get(), m_instance, nullptr, int(values.size()), values.data());
        return result;
    }
    std::string Raised(BuiltinFunction function, std::vector<TV> args)
    {
        // The lambda moves args out, so it is good for a single run.
        return RaisedText([&] { Call(function, std::move(args)); });
    }
    // A value that is no array gives an empty vector, so a comparison with eight expected numbers
    // fails cleanly instead of reading a wrong kind as an array.
    static std::vector<double> Reals(const TV& value)
    {
        std::vector<double> out;
        if (value.get()->Kind() != VALUE_ARRAY) return out;
        const RefDynamicArrayOfRValue* array = value.get()->AsArray();
        for (int32_t i = 0; i < array->m_length; ++i) out.push_back(array->m_items[i].AsReal());
        return out;
    }
    static TV Entry(const void* entry) { return TV::Ptr(const_cast<void*>(entry)); }

    std::optional<ScriptValuesScope> m_values;
    int32_t m_page = -1;
    int32_t m_index = -1;
    CSprite* m_sprite = nullptr;
    CInstance* m_instance = nullptr;
};

// Laid out as left, top, right, bottom, trim x, trim y, then the width and height as fractions of
// the original. With no entry that is the whole unit square, no trim and fractions of 1.
const std::vector<double> kNoEntry = {0, 0, 1, 1, 0, 0, 1, 1};

TEST_F(TextureInfo, FrameUvsWrapAndNegativeSubimagesTakeSelfsImageIndex)
{
    struct Case {
        double subimage;
        float imageIndex;
        int frame;
    };
    // Subimage 5 wraps over three frames to 2 and 2.99 is cut to 2. A negative subimage is
    // replaced by the image index: 1.9 is cut to 1, 4.5 becomes 4 and wraps to 1, and -7 wraps
    // upwards to 2 (-7 + 9), not to a negative frame.
    const Case cases[] = {{0, 0, 0}, {5, 0, 2}, {-1, 1.9f, 1}, {-1, 4.5f, 1}, {2.99, 0, 2}, {-7, -7, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subimage);
        m_instance->m_imageIndex = c.imageIndex;
        // Frame 2 runs from 32/64 = 0.5 to 48/64 = 0.75. Multiples of 1/64 are exact in float, so
        // widening them to double loses nothing.
        const double u0 = float(c.frame * 16) * (1.0f / 64.0f), u1 = float(c.frame * 16 + 16) * (1.0f / 64.0f);
        // The trim fractions 16/20 and 8/10 have no exact binary form, so this exact comparison
        // also needs them computed in double: a value that went through float would differ.
        EXPECT_EQ(Reals(Call(F_SpriteGetUvs, {TV::Real(m_index), TV::Real(c.subimage)})),
                  (std::vector<double>{u0, 4.0 / 32, u1, 12.0 / 32, 1, 2, 16.0 / 20, 8.0 / 10}));
    }
    // texture_get_uvs of the frame's texture is the same array.
    const TV texture = Call(F_SpriteGetTexture, {TV::Real(m_index), TV::Real(1)});
    EXPECT_EQ(texture.get()->Kind(), VALUE_PTR);
    EXPECT_EQ(Reals(Call(F_TextureGetUvs, {texture})), Reals(Call(F_SpriteGetUvs, {TV::Real(m_index), TV::Real(1)})));
}

TEST_F(TextureInfo, ValuesThatNameNoEntryGiveTheNoEntryAnswers)
{
    // Made and freed at once to get an address that was once a real entry. It may be compared with
    // known entries but not read.
    TexturePageEntry* freed = TexturePageEntry_Create();
    const void* stale = freed;
    TexturePageEntry_Free(freed);
    // Readable memory that was not made by TexturePageEntry_Create. Following it would not crash,
    // so the answer itself has to show that it was looked up and not found.
    static const TexturePageEntry notKnown{};
    // The page id is in this list because UVs belong to an entry, not to a page; the same id does
    // give a width further down. 1e12 does not fit a 32-bit index, and 20000 comes both as a
    // number and as a pointer.
    const TV values[] = {TV::Real(m_page), TV::Real(-1),   TV::Real(0),
                         TV::Real(20000),  TV::Real(1e12), TV::Ptr(reinterpret_cast<void*>(intptr_t(20000))),
                         TV::Int64(-5),    Entry(stale),   Entry(&notKnown),
                         TV::Ptr(nullptr)};
    for (const TV& value : values) {
        SCOPED_TRACE(DescribeValue(value.get()));
        EXPECT_EQ(Reals(Call(F_TextureGetUvs, {value})), kNoEntry);
        // Preload and priority have no answer to compare; they pass by returning without raising
        // or touching the memory.
        Call(F_TexturePreload, {value});
        Call(F_TextureSetPriority, {value, TV::Real(3)});
    }
    // Neither a page nor an entry: the width and height of no page.
    for (const TV& value : {TV::Real(20000), Entry(stale), Entry(&notKnown)}) {
        EXPECT_EQ(Call(F_TextureGetWidth, {value}).get()->AsReal(), 1.0);
        EXPECT_EQ(Call(F_TextureGetHeight, {value}).get()->AsReal(), 1.0);
    }
    // A page id and a live entry report their page's extent.
    const TexturePage* page = TexturePage_GetIfUsed(m_page);
    ASSERT_NE(page, nullptr);
    // Multiplied in float and widened afterwards, so that the exact comparisons below do not trip
    // over rounding.
    const double width = double(float(page->width) * page->texelWidth);
    EXPECT_EQ(Call(F_TextureGetWidth, {TV::Real(m_page)}).get()->AsReal(), width);
    EXPECT_EQ(Call(F_TextureGetWidth, {Entry(m_sprite->m_entries[0])}).get()->AsReal(), width);
    // A frame whose entry was freed behind the sprite's back is not read either.
    TexturePageEntry_Free(m_sprite->m_entries[2]);
    m_sprite->m_entries[2] = const_cast<TexturePageEntry*>(static_cast<const TexturePageEntry*>(stale));
    // The sprite must not free its entries at teardown, as one of them is already gone. The two
    // live ones are therefore freed by hand below and the list is emptied, which leaves no
    // dangling pointer in the sprite.
    m_sprite->m_ownsEntries = false;
    EXPECT_EQ(Reals(Call(F_SpriteGetUvs, {TV::Real(m_index), TV::Real(2)})), kNoEntry);
    for (TexturePageEntry* entry : {m_sprite->m_entries[0], m_sprite->m_entries[1]}) TexturePageEntry_Free(entry);
    m_sprite->m_entries.clear();
}

TEST_F(TextureInfo, RefusalsBySpriteKind)
{
    struct Case {
        BuiltinFunction function;
        uint32_t type;
        const char* message;
    };
    // The same sprite is relabelled for each row, so the type alone decides the refusal. For type
    // 2 the two built-ins word it differently: sprite_get_uvs keeps its vector text, while
    // sprite_get_texture names skeleton sprites.
    const Case cases[] = {
        {F_SpriteGetUvs, 1, "sprite_get_uvs: not supported for vector sprites"},
        {F_SpriteGetUvs, 2, "sprite_get_uvs: not supported for vector sprites"},
        {F_SpriteGetTexture, 1, "sprite_get_texture: not supported for vector sprites"},
        {F_SpriteGetTexture, 2, "sprite_get_texture: not supported for skeleton based sprites"},
    };
    for (const Case& c : cases) {
        m_sprite->m_type = c.type;
        EXPECT_EQ(Raised(c.function, {TV::Real(m_index), TV::Real(0)}), c.message);
    }
    for (BuiltinFunction function : {F_SpriteGetUvs, F_SpriteGetTexture})
        EXPECT_EQ(Raised(function, {TV::Real(99), TV::Real(0)}), "Trying to get texture from non-existing sprite.");
    // A missing sprite is no error for sprite_get_info, which answers undefined where the two
    // texture built-ins raise.
    EXPECT_EQ(Call(F_SpriteGetInfo, {TV::Real(99)}).get()->Kind(), VALUE_UNDEFINED);
    // No frames: the no-entry array.
    m_sprite->m_type = 0;
    // The type went back to 0 first, since the loop left it at 2 and that would be refused before
    // the frame count mattered.
    m_sprite->m_frameCount = 0;
    EXPECT_EQ(Reals(Call(F_SpriteGetUvs, {TV::Real(m_index), TV::Real(0)})), kNoEntry);
}

TEST_F(TextureInfo, SpriteInfoMembers)
{
    const TV info = Call(F_SpriteGetInfo, {TV::Real(m_index)});
    ASSERT_EQ(info.get()->Kind(), VALUE_OBJECT);
    PTObjectBase* object = info.get()->AsObject();
    for (const char* name :
         {"width",       "height",     "xoffset",  "yoffset",    "transparent", "smooth",   "preload",
          "type",        "bbox_left",  "bbox_top", "bbox_right", "bbox_bottom", "name",     "num_subimages",
          "frame_speed", "frame_type", "use_mask", "num_masks",  "frames",      "nineslice"})
        EXPECT_NE(PTObjectBase_FindMember(object, name), nullptr) << name;
    // Atlas members are for skeleton sprites; the skeleton test below expects the reverse, with
    // "num_atlas" present and "frames" absent.
    EXPECT_EQ(PTObjectBase_FindMember(object, "num_atlas"), nullptr);
    EXPECT_EQ(PTObjectBase_FindMember(object, "xoffset")->AsReal(), 2);
    EXPECT_EQ(PTObjectBase_FindMember(object, "num_subimages")->AsReal(), 3);
    EXPECT_EQ(PTObjectBase_FindMember(object, "frame_speed")->AsReal(), -1);
    EXPECT_EQ(PTObjectBase_FindMember(object, "transparent")->Kind(), VALUE_BOOL);
    // The member exists but holds undefined, so a script can test it without first asking whether
    // it is there.
    EXPECT_EQ(PTObjectBase_FindMember(object, "nineslice")->Kind(), VALUE_UNDEFINED);
    const RValue* frames = PTObjectBase_FindMember(object, "frames");
    ASSERT_EQ(frames->Kind(), VALUE_ARRAY);
    ASSERT_EQ(frames->AsArray()->m_length, 3);
    // The middle frame is used because its x is 1 * 16 = 16; frame 0 would have x 0 and could hide
    // a missing step along the row.
    PTObjectBase* frame = frames->AsArray()->m_items[1].AsObject();
    const std::pair<const char*, double> expected[] = {{"x", 16},
                                                       {"y", 4},
                                                       {"w", 16},
                                                       {"h", 8},
                                                       {"x_offset", 1},
                                                       {"y_offset", 2},
                                                       {"crop_width", 16},
                                                       {"crop_height", 8},
                                                       {"original_width", 20},
                                                       {"original_height", 10},
                                                       {"texture", m_page}};
    for (const auto& [name, value] : expected) {
        const RValue* member = PTObjectBase_FindMember(frame, name);
        ASSERT_NE(member, nullptr) << name;
        EXPECT_EQ(member->AsReal(), value) << name;
    }
}

TEST_F(TextureInfo, GlobalScaleTakesPositivePowersOfTwo)
{
    const char kMessage[] = "texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)";
    // A valid scale goes in first, so that each refused value can be shown to leave 4 in place.
    Call(F_TextureGlobalScale, {TV::Real(4)});
    EXPECT_EQ(Image_GetGlobalTextureScale(), 4);
    // 3 is no power of two, 0 and -2 are not positive, and 2.5 and 0.5 are not whole. NaN and
    // 1e300 have no int value, and converting them would be undefined behaviour, so they have to
    // be refused before any conversion.
    for (double bad : {3.0, 0.0, -2.0, 2.5, 0.5, std::numeric_limits<double>::quiet_NaN(), 1e300}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Raised(F_TextureGlobalScale, {TV::Real(bad)}), kMessage);
        EXPECT_EQ(Image_GetGlobalTextureScale(), 4);
    }
}

TEST_F(TextureInfo, TilesetsOfMissingBackgroundsAreRefused)
{
    // Starts as a number so that the check for undefined proves the call cleared the result before
    // it raised.
    TV result = TV::Real(5);
    EXPECT_EQ(RaisedText([&] { Tileset_GetUvs(result.get(), 3); }),
              "Trying to get texture from non-existing background.");
    EXPECT_EQ(result.get()->Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(RaisedText([&] { Tileset_GetTexture(result.get(), -1); }),
              "Trying to get texture from non-existing background.");
}

TEST_F(TextureInfo, SkeletonSpriteInfoNamesItsAtlasAnimationsSkinsBonesAndSlots)
{
    const char* atlas = "\nhero.png\nsize: 4, 4\nbody\n  xy: 0, 0\n  size: 4, 4\n";
    // The expected values below come from here: "arm" hangs from "root" at x 4 with length 3, and
    // the slot colour ff000080 is full red with alpha 0x80. The slot has no dark colour.
    const char* json = R"({"bones":[{"name":"root"},{"name":"arm","parent":"root","x":4,"length":3}],
        "slots":[{"name":"body","bone":"arm","attachment":"body","color":"ff000080"}],
        "skins":[{"name":"default","attachments":{"body":{"body":{"width":4,"height":4}}}},{"name":"alt"}],
        "animations":{"swing":{},"still":{}}})";
    PackSkeletonPage page;
    page.width = page.height = 4;
    const std::vector<uint8_t> white(4 * 4 * 4, 255);
    ASSERT_TRUE(WritePNG_ToMemory(white.data(), 4, 4, &page.png));
    std::vector<uint8_t> block = Pack_SkeletonBlock(json, atlas, {page});
    auto* sprite = new CSprite();
    // The image points into block, which therefore has to stay alive and unchanged while the
    // record is read.
    DataImage image{block.data(), block.size()};
    DataReader record(image, 0, block.size());
    ASSERT_TRUE(SkeletonSprite_ReadBlock(record, sprite, "hero"));
    sprite->m_type = 2;
    const int32_t index = Sprite_Add(sprite, "spr_hero");
    const TV info = Call(F_SpriteGetInfo, {TV::Real(index)});
    ASSERT_EQ(info.get()->Kind(), VALUE_OBJECT);
    PTObjectBase* object = info.get()->AsObject();
    auto member = [](PTObjectBase* o, const char* name) { return PTObjectBase_FindMember(o, name); };
    // Reads the string without checking the kind, so it is meant for members known to hold text.
    auto text = [](const RValue* v) { return std::string(v->pRefString->m_text); };
    EXPECT_EQ(member(object, "frames"), nullptr);
    EXPECT_EQ(member(object, "num_atlas")->AsReal(), 1);
    EXPECT_EQ(member(object, "atlas_textures")->AsArray()->m_length, 1);
    EXPECT_EQ(member(object, "premultiplied")->Kind(), VALUE_BOOL);
    const RefDynamicArrayOfRValue* animations = member(object, "animation_names")->AsArray();
    ASSERT_EQ(animations->m_length, 2);
    const RefDynamicArrayOfRValue* skins = member(object, "skin_names")->AsArray();
    ASSERT_EQ(skins->m_length, 2);
    EXPECT_EQ(text(&skins->m_items[1]), "alt");
    const RefDynamicArrayOfRValue* bones = member(object, "bones")->AsArray();
    ASSERT_EQ(bones->m_length, 2);
    // The root bone still has a "parent" member, holding undefined.
    EXPECT_EQ(member(bones->m_items[0].AsObject(), "parent")->Kind(), VALUE_UNDEFINED);
    PTObjectBase* arm = bones->m_items[1].AsObject();
    EXPECT_EQ(text(member(arm, "parent")), "root");
    EXPECT_EQ(member(arm, "x")->AsReal(), 4);
    EXPECT_EQ(member(arm, "length")->AsReal(), 3);
    const RefDynamicArrayOfRValue* slots = member(object, "slots")->AsArray();
    ASSERT_EQ(slots->m_length, 1);
    PTObjectBase* body = slots->m_items[0].AsObject();
    EXPECT_EQ(text(member(body, "bone")), "arm");
    EXPECT_EQ(text(member(body, "attachment")), "body");
    EXPECT_EQ(member(body, "red")->AsReal(), 1);
    // 0x80 is 128, so alpha is 128/255, about 0.502. It is compared with a tolerance because that
    // fraction is not exact in binary.
    EXPECT_NEAR(member(body, "alpha")->AsReal(), 128.0 / 255.0, 1e-6);
    EXPECT_EQ(member(body, "dark_red"), nullptr) << "no dark colour";
    SkeletonRender_Reset();
}

} // namespace
