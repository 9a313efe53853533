// The background and sprite element built-ins as scripts call them: the defaults of a missing
// element, blends through all 32 bits, indexes, names found whatever their letter case, destroys
// of another kind's element and of a dynamic layer's last, and the exact messages.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "CameraTestSupport.h"
#include "core/Array.h"
#include "layer/Layer.h"
#include "layer/LayerBuiltins.h"
#include "runner/world/RoomList.h"
#include "runner/world/Animation.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"

namespace {

// The fixture gives each test a reset layer state. Tests make layers and elements through script
// calls and read them back the same way, and go to Room_FindElement or the layer itself for what
// they check or set directly, such as element names and the layers' counts.
class LayerElements : public CameraTest {
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        Layers_Reset();
    }
    void TearDown() override
    {
        Layers_Reset();
        CameraTest::TearDown();
    }
};

// Id 999 belongs to no element, yet no getter raises an error. The answer depends on the property:
// 1 for visibility and scale, 0 for alpha, blend and position, -1 for index and sprite.
TEST_F(LayerElements, GettersOfAMissingElement)
{
    struct Case {
        const char* name;
        double expected;
    };
    // The first entry spells out its type so that the element type of the brace list can be
    // deduced. The others then need braces alone.
    for (const Case& c : {Case{"layer_background_get_visible", 1},
                          {"layer_background_get_xscale", 1},
                          {"layer_background_get_alpha", 0},
                          {"layer_background_get_index", -1},
                          {"layer_background_get_sprite", -1},
                          {"layer_background_get_blend", 0},
                          {"layer_sprite_get_xscale", 1},
                          {"layer_sprite_get_alpha", 0},
                          {"layer_sprite_get_index", -1},
                          {"layer_sprite_get_x", 0}})
        EXPECT_EQ(Number(Call(c.name, {R(999)})), c.expected) << c.name;
}

TEST_F(LayerElements, BackgroundsKeepTheirFields)
{
    const double layer = Number(Call("layer_create", {R(0), TV::String("Sky")}));
    // The layer is called "Sky" and found as "sky". Sprite -1 leaves the background without
    // frames, which matters for the index checks below.
    const double id = Number(Call("layer_background_create", {TV::String("sky"), R(-1)}));
    // The default blend has all 32 bits set and must come back as the unsigned 4294967295, not as
    // -1.
    EXPECT_EQ(Number(Call("layer_background_get_blend", {R(id)})), 4294967295.0);
    Call("layer_background_blend", {R(id), R(255)});
    EXPECT_EQ(Number(Call("layer_background_get_blend", {R(id)})), 255);
    // Alpha is stored as given: 2 is not cut down to 1.
    Call("layer_background_alpha", {R(id), R(2)});
    EXPECT_EQ(Number(Call("layer_background_get_alpha", {R(id)})), 2);
    Call("layer_background_index", {R(id), R(-1.5)});
    EXPECT_EQ(Number(Call("layer_background_get_index", {R(id)})), -1) << "a missing sprite: truncated only";
    // Not-a-number must become a definite index, here 0, instead of going through an undefined
    // conversion to an integer.
    Call("layer_background_index", {R(id), R(std::numeric_limits<double>::quiet_NaN())});
    EXPECT_EQ(Number(Call("layer_background_get_index", {R(id)})), 0);
    Call("layer_background_change", {R(id), R(3)});
    EXPECT_EQ(Number(Call("layer_background_get_sprite", {R(id)})), 3);
    EXPECT_EQ(Number(Call("layer_background_exists", {R(layer), R(id)})), 1);
    EXPECT_EQ(Number(Call("layer_background_get_id", {R(layer)})), -1) << "a made background has no name";
    // Backgrounds are looked up by an element name equal to the layer's own, so the name is set on
    // the element directly. "SKY", "Sky" and "sKy" all match without regard to case.
    Room_FindElement(Run_Room, int32_t(id))->name = "SKY";
    EXPECT_EQ(Number(Call("layer_background_get_id", {TV::String("sKy")})), id);
    // An unknown layer is a plain 0 for the exists call, while the create call below raises an
    // error for it.
    EXPECT_EQ(Number(Call("layer_background_exists", {TV::String("nowhere"), R(id)})), 0);
    EXPECT_EQ(Raised("layer_background_create", {TV::String("nowhere"), R(0)}),
              "layer_background_create() - could not find specified layer in current room");
    // The error names layer_background_sprite although the script called layer_background_change,
    // because both names lead to one function with one fixed text.
    EXPECT_EQ(Raised("layer_background_change", {R(id)}), "layer_background_sprite() - wrong number of arguments");
    // The entry and the count are filled by both lookups and not compared. Just the two function
    // pointers matter here.
    FunctionEntry* entry = nullptr;
    BuiltinFunction change = nullptr, sprite = nullptr;
    int32_t count = 0;
    ASSERT_TRUE(Code_Function_GetEntry(Function_FindBuiltin("layer_background_change"), &entry, &change, &count));
    ASSERT_TRUE(Code_Function_GetEntry(Function_FindBuiltin("layer_background_sprite"), &entry, &sprite, &count));
    EXPECT_EQ(change, sprite) << "one function under two names";
}

TEST_F(LayerElements, SpritesAndDestroys)
{
    const double layer = Number(Call("layer_create", {R(0), TV::String("Things")}));
    const double id = Number(Call("layer_sprite_create", {TV::String("things"), R(10), R(20), R(0)}));
    EXPECT_EQ(Number(Call("layer_sprite_get_x", {R(id)})), 10);
    EXPECT_EQ(Number(Call("layer_sprite_get_blend", {R(id)})), 4294967295.0);
    EXPECT_EQ(Number(Call("layer_sprite_get_index", {R(id)})), 0);
    // A sprite element keeps the fraction of its index, where a background's index is truncated.
    Call("layer_sprite_index", {R(id), R(7.25)});
    EXPECT_EQ(Number(Call("layer_sprite_get_index", {R(id)})), 7.25);
    // Negative alpha is kept as well, so no lower limit applies on this path.
    Call("layer_sprite_alpha", {R(id), R(-1)});
    EXPECT_EQ(Number(Call("layer_sprite_get_alpha", {R(id)})), -1);
    Room_FindElement(Run_Room, int32_t(id))->name = "Lamp";
    // The sprite lookup takes the element's name as a second argument, unlike the background
    // lookup, which goes by the layer's name.
    EXPECT_EQ(Number(Call("layer_sprite_get_id", {R(layer), TV::String("LAMP")})), id);
    EXPECT_EQ(Raised("layer_sprite_create", {R(layer), R(0), R(0)}),
              "layer_sprite_create() - wrong number of arguments");
    // The trailing line break belongs to this message. The background version of the same error
    // has none, and the texts are compared exactly.
    EXPECT_EQ(Raised("layer_sprite_create", {TV::String("nowhere"), R(0), R(0), R(0)}),
              "layer_sprite_create() - could not find specified layer in current room\n");
    Call("layer_background_destroy", {R(id)});
    EXPECT_EQ(Number(Call("layer_sprite_exists", {R(layer), R(id)})), 0) << "another kind's id is destroyed too";

    CLayer* dynamic = Room_CreateDynamicLayer(Run_Room, 40);
    // The id is copied now because the layer is destroyed along with its last element, after which
    // the pointer must not be used.
    const int32_t dynamicId = dynamic->id;
    const double last = Number(Call("layer_sprite_create", {R(dynamicId), R(0), R(0), R(0)}));
    Call("layer_sprite_destroy", {R(last)});
    EXPECT_EQ(Room_FindLayerById(Run_Room, dynamicId), nullptr) << "the emptied dynamic layer goes too";
}

// The count of animated elements must move together with the element. If it stayed with the old
// layer, the step could pass over the element in its new one.
TEST_F(LayerElements, AMovedElementIsCountedByTheLayerItJoins)
{
    const double from = Number(Call("layer_create", {R(0), TV::String("From")}));
    const double to = Number(Call("layer_create", {R(10), TV::String("To")}));
    const double id = Number(Call("layer_sprite_create", {R(from), R(0), R(0), R(0)}));
    CLayer* source = Room_FindLayerById(Run_Room, int32_t(from));
    CLayer* target = Room_FindLayerById(Run_Room, int32_t(to));
    EXPECT_EQ(source->animatedCount, 1);
    Call("layer_element_move", {R(id), R(to)});
    EXPECT_EQ(source->animatedCount, 0);
    EXPECT_EQ(source->count, 0);
    EXPECT_EQ(target->animatedCount, 1);
    // The element keeps its id through the move, and its back pointer names the new layer.
    EXPECT_EQ(Room_FindElement(Run_Room, int32_t(id))->layer, target);
}

TEST_F(LayerElements, LegacyTiles)
{
    const double layer = Number(Call("layer_create", {R(0), TV::String("Deco")}));
    const double id = Number(Call("layer_tile_create", {TV::String("DECO"), R(1), R(2), R(0), R(3), R(4), R(5), R(6)}));
    EXPECT_EQ(Number(Call("layer_tile_get_blend", {R(id)})), 4294967295.0);
    // Setting 255 first clears the upper bytes, so the next write of 4294967295 has to bring all
    // 32 bits back itself.
    Call("layer_tile_blend", {R(id), R(255)});
    EXPECT_EQ(Number(Call("layer_tile_get_blend", {R(id)})), 255);
    Call("layer_tile_blend", {R(id), R(4294967295.0)});
    EXPECT_EQ(Number(Call("layer_tile_get_blend", {R(id)})), 4294967295.0) << "the alpha byte survives";
    // Any value such as 0.2 that truncates to 0 would hide the tile if it were cut to an integer
    // first. It counts as visible.
    Call("layer_tile_visible", {R(id), R(0.2)});
    EXPECT_EQ(Number(Call("layer_tile_get_visible", {R(id)})), 1);
    Call("layer_tile_visible", {R(id), R(0)});
    EXPECT_EQ(Number(Call("layer_tile_get_visible", {R(id)})), 0);
    // The negative -9 shows that the region's numbers are signed. They come back as an array in
    // the order they were given.
    Call("layer_tile_region", {R(id), R(7), R(8), R(-9), R(10)});
    const TV region = Call("layer_tile_get_region", {R(id)});
    ASSERT_EQ(region.get()->Kind(), VALUE_ARRAY);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(Array_Element(region.get()->AsArray(), i)->val, (std::vector<double>{7, 8, -9, 10})[size_t(i)]);
    Call("layer_tile_alpha", {R(id), R(3)});
    EXPECT_EQ(Number(Call("layer_tile_get_alpha", {R(id)})), 3);

    // A sprite's id is used below to see how the tile calls treat an element of another kind.
    const double sprite = Number(Call("layer_sprite_create", {R(layer), R(0), R(0), R(0)}));
    EXPECT_EQ(Number(Call("layer_tile_exists", {R(sprite)})), 1) << "one argument: any kind";
    // With two arguments the element must be a tile on the given layer, so the sprite is refused
    // although it stands on that very layer.
    EXPECT_EQ(Number(Call("layer_tile_exists", {R(layer), R(sprite)})), 0);
    EXPECT_EQ(Number(Call("layer_tile_exists", {R(layer), R(id)})), 1);
    // The tile setter answers -1 for the sprite, and the getter after it confirms that x was not
    // written.
    EXPECT_EQ(Number(Call("layer_tile_x", {R(sprite), R(50)})), -1);
    EXPECT_EQ(Number(Call("layer_sprite_get_x", {R(sprite)})), 0) << "another kind is left alone";
    // This message puts the function's name in quotes and the one for layer_tile_region does not,
    // so the two are not built alike.
    EXPECT_EQ(Raised("layer_tile_x", {R(id)}), "\"layer_tile_x\"() - wrong number of arguments");
    EXPECT_EQ(Raised("layer_tile_region", {R(id)}), "layer_tile_region() - wrong number of arguments");
    EXPECT_EQ(Raised("layer_tile_exists"), "layer_tile_exists() - takes one or two parameters");
    // For an unknown layer the tile call returns -1, where the background and sprite calls raise
    // an error.
    EXPECT_EQ(Number(Call("layer_tile_create", {TV::String("nowhere"), R(0), R(0), R(0), R(0), R(0), R(1), R(1)})), -1);
}

TEST_F(LayerElements, IndexesWrapOverTheFramesAndGetIdStopsAtTheFirstNamedElement)
{
    auto* four = new CSprite();
    four->m_frameCount = 4;
    const double sprite = Sprite_Add(four, "spr_four");
    const double layer = Number(Call("layer_create", {R(0), TV::String("Sky")}));
    const double id = Number(Call("layer_background_create", {R(layer), R(sprite)}));
    // The index is truncated before it wraps: -1.5 becomes -1, and -1 + 4 is 3. Wrapping first
    // would give 2.5 and so 2.
    Call("layer_background_index", {R(id), R(-1.5)});
    EXPECT_EQ(Number(Call("layer_background_get_index", {R(id)})), 3);
    // 9 wraps over the 4 frames to 1.
    Call("layer_background_index", {R(id), R(9)});
    EXPECT_EQ(Number(Call("layer_background_get_index", {R(id)})), 1);
    // A map named like the layer ahead of the background: neither name finds the background.
    const double map = Number(Call("layer_tilemap_create", {R(layer), R(0), R(0), R(-1), R(1), R(1)}));
    Room_FindElement(Run_Room, int32_t(id))->name = "sky";
    Room_FindElement(Run_Room, int32_t(map))->name = "SKY";
    // Which of the two elements comes first on the layer is asked for, not assumed. The lookup
    // stops at the first element bearing the name, so exactly one of the two kinds finds its own
    // and the other gets -1.
    const bool mapFirst = Number(Call("layer_tilemap_get_id", {R(layer)})) == map;
    EXPECT_EQ(Number(Call("layer_background_get_id", {R(layer)})), mapFirst ? -1 : id);
    EXPECT_EQ(Number(Call("layer_tilemap_get_id", {R(layer)})), mapFirst ? map : -1);
    // Both elements match the name, but neither is a sprite.
    EXPECT_EQ(Number(Call("layer_sprite_get_id", {R(layer), TV::String("Sky")})), -1);
}

// A sprite whose frames a sequence drives: the index wraps over its frame keys and the head goes
// the index's fraction into the key it names.
TEST_F(LayerElements, ASequenceBackedSpriteIndexMovesTheHead)
{
    auto* four = new CSprite();
    four->m_frameCount = 4;
    const double sprite = Sprite_Add(four, "spr_sequenced");
    // Each key is a start and a length on the sequence's time line. The array is static so that
    // the lambda below can use it without capturing it.
    static const SequenceFrameKey kKeys[] = {{0, 2}, {2, 2}, {4, 1}, {5, 4}};
    AnimationSequenceServices& services = Animation_SequenceServices();
    // The services are shared by the whole program, so the original is kept and put back at the
    // end.
    const AnimationSequenceServices saved = services;
    // The sprite index is ignored: while this function is in place, every sprite asked about
    // appears to have these four keys.
    services.facts = [](int32_t, SpriteSequenceFacts* out) {
        out->frameKeys = kKeys;
        out->frameKeyCount = 4;
        return true;
    };
    const double layer = Number(Call("layer_create", {R(0), TV::String("Seq")}));
    const double id = Number(Call("layer_sprite_create", {R(layer), R(0), R(0), R(sprite)}));
    // 7.25 wraps over 4 keys to 3.25, key 3 starts at 5 and is 4 long, so the head is 5 + 0.25 * 4
    // = 6. -0.5 wraps to 3.5 and gives 5 + 0.5 * 4 = 7. 1.5 is halfway through key 1, 2 + 0.5 * 2
    // = 3.
    const struct {
        double index;
        float image, head;
    } cases[] = {{7.25, 3.25f, 6.0f}, {-0.5, 3.5f, 7.0f}, {1.5, 1.5f, 3.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        Call("layer_sprite_index", {R(id), R(c.index)});
        EXPECT_FLOAT_EQ(float(Number(Call("layer_sprite_get_index", {R(id)}))), c.image);
        EXPECT_FLOAT_EQ(Room_FindElement(Run_Room, int32_t(id))->sprite.headPosition, c.head);
    }
    // A failed EXPECT does not leave the function, so a wrong value above does not keep this from
    // running.
    services = saved;
}

TEST_F(LayerElements, ATargetRoomTakesTheElementIntoItsDefinition)
{
    const int32_t target = Room_Add();
    CRoom* definition = Room_GetByIndex(target);
    ASSERT_NE(definition, nullptr);
    // If the new definition were the live room, the checks below could not tell where the element
    // went.
    ASSERT_NE(definition, Run_Room);
    Call("layer_set_target_room", {R(target)});
    const double layer = Number(Call("layer_create", {R(0), TV::String("Later")}));
    const double id = Number(Call("layer_sprite_create", {R(layer), R(5), R(6), R(0)}));
    // The target stays set until it is reset, so without this call the later layer would go into
    // the definition too.
    Call("layer_reset_target_room");
    ASSERT_GE(id, 0);
    EXPECT_NE(Room_FindElement(definition, int32_t(id)), nullptr) << "made in the definition";
    EXPECT_EQ(Room_FindElement(Run_Room, int32_t(id)), nullptr) << "the live room is untouched";
    // The getter looks in the current room and returns its value for a missing element, 0, not the
    // 5 the sprite was created with.
    EXPECT_EQ(Number(Call("layer_sprite_get_x", {R(id)})), 0) << "the current room holds no such element";
    const double live = Number(Call("layer_create", {R(0), TV::String("Now")}));
    const double here = Number(Call("layer_sprite_create", {R(live), R(5), R(6), R(0)}));
    EXPECT_NE(Room_FindElement(Run_Room, int32_t(here)), nullptr);
    EXPECT_EQ(Number(Call("layer_sprite_get_x", {R(here)})), 5);
}

TEST_F(LayerElements, TheGroupRegistersItsBuiltNames)
{
    // Emptying the function table first makes the count below that of the layer group alone.
    // Adding or removing a built-in there means changing that number.
    Code_Function_Free();
    RegisterLayerFunctions();
    EXPECT_EQ(Function_Count(), 183);
    // The registered number is not a strict limit: layer_tile_exists is listed with 2 and also
    // takes a single argument.
    const std::pair<const char*, int32_t> counts[] = {{"layer_background_change", 2},
                                                      {"layer_tile_exists", 2},
                                                      {"tilemap_get_global_mask", 0},
                                                      {"tilemap_set", 4},
                                                      {"draw_tile", 5},
                                                      {"layer_tile_create", 8},
                                                      {"tileset_get_uvs", 1},
                                                      {"layer_sprite_create", 4},
                                                      {"layer_sequence_create", 4},
                                                      {"sequence_instance_exists", 1}};
    for (const auto& [name, count] : counts) {
        FunctionEntry* entry = nullptr;
        BuiltinFunction function = nullptr;
        // Starts at -1 so that a lookup that leaves it unset fails even where the expected count
        // is 0.
        int32_t registered = -1;
        ASSERT_TRUE(Code_Function_GetEntry(Function_FindBuiltin(name), &entry, &function, &registered)) << name;
        EXPECT_EQ(registered, count) << name;
    }
}

} // namespace
