// Room layers: the depth order of a room's list and its re-sorting, ids and the element cache, the
// merge of dynamic layers, and a packed game's layer records read into the definitions, copied
// into the live room at its start, with its instances placed on their layers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "LoaderTestSupport.h"
#include "Pack.h"
#include "core/Members.h"
#include "layer/Layer.h"
#include "layer/LayerData.h"
#include "layer/LayerInstances.h"
#include "layer/LayerSave.h"
#include "lib/Buffer.h"
#include "runner/builtins/GameSave.h"
#include "runner/data/GeneralInfo.h"
#include "runner/data/SaveValues.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/InstanceListChanges.h"
#include "runner/world/Room.h"
#include "runner/world/RoomChange.h"
#include "runner/world/RoomList.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"

namespace {

// Reads the depths from the first layer of the list to the last, so a comparison checks the order
// as well as the values.
std::vector<int32_t> Depths(CRoom& room)
{
    std::vector<int32_t> depths;
    for (CLayer* layer = Room_Layers(&room)->first; layer != nullptr; layer = layer->next)
        depths.push_back(layer->depth);
    return depths;
}

std::vector<int32_t> Ids(CRoom& room)
{
    std::vector<int32_t> ids;
    for (CLayer* layer = Room_Layers(&room)->first; layer != nullptr; layer = layer->next) ids.push_back(layer->id);
    return ids;
}

// Lists the elements from first to last. A new element goes to the front of its layer, so elements
// added one by one read newest first.
std::vector<std::string> ElementNames(const CLayer* layer)
{
    std::vector<std::string> names;
    for (const CLayerElement* element = layer->first; element != nullptr; element = element->next)
        names.push_back(element->name);
    return names;
}

// These tests work on a bare room with no game loaded. The reset before each one restarts the id
// counters, which is why tests can expect exact ids.
class LayerModel : public testing::Test {
protected:
    void SetUp() override { Layers_Reset(); }
    void TearDown() override { Layers_Reset(); }
    // Built before SetUp and destroyed after TearDown, so both resets happen while the room
    // exists.
    CRoom room;
};

TEST_F(LayerModel, ANewLayerGoesAfterEveryLayerOfItsDepth)
{
    // The ids are kept because the list's order differs from the order of creation: depth 0 comes
    // first, then the two layers of depth 100 as they were made.
    const int32_t first = Room_CreateLayer(&room, 100, "a")->id;
    const int32_t zero = Room_CreateLayer(&room, 0, "b")->id;
    const int32_t second = Room_CreateLayer(&room, 100, "c")->id;
    EXPECT_EQ(Ids(room), (std::vector<int32_t>{zero, first, second}));
    EXPECT_EQ(Room_FindLayerByName(&room, "C")->id, second) << "names compare without letter case";
    EXPECT_EQ(Room_FindLayerById(&room, first)->name, "a");
}

TEST_F(LayerModel, ADepthChangeLandsBeforeLayersOfTheNewDepthGoingDownAndAfterThemGoingUp)
{
    const struct {
        int32_t from, to;
        // 0 stands for the moving layer and 1 for the other. From 200 down to 100 the moving one
        // ends in front, from 0 up to 100 it ends behind.
        std::vector<int32_t> order; // of (moving, other) after the change
    } cases[] = {{200, 100, {0, 1}}, {0, 100, {1, 0}}};
    for (const auto& c : cases) {
        // A room of its own for each case, so the layers of the first do not stand in the second's
        // list.
        CRoom local;
        CLayer* moving = Room_CreateLayer(&local, c.from, "moving");
        CLayer* other = Room_CreateLayer(&local, 100, "other");
        Room_SetLayerDepth(&local, moving, c.to, false);
        const std::vector<int32_t> ids = Ids(local);
        const std::vector<int32_t> expected = c.order[0] == 0 ? std::vector<int32_t>{moving->id, other->id}
                                                              : std::vector<int32_t>{other->id, moving->id};
        EXPECT_EQ(ids, expected) << c.from << " to " << c.to;
        EXPECT_EQ(Depths(local), (std::vector<int32_t>{100, 100}));
    }
}

TEST_F(LayerModel, IdsRiseAboveTheFloorAndElementsNeverReuseAnId)
{
    // The floor is the highest id taken, not the next one free: 57 makes the first layer 58.
    Layer_SetMinimumId(57);
    EXPECT_EQ(Room_CreateLayer(&room, 0, nullptr)->id, 58);
    EXPECT_EQ(Room_CreateLayer(&room, 0, nullptr)->id, 59);
    CLayer* layer = Room_FindLayerById(&room, 58);
    // LayerElement_Make returns a unique_ptr, and release hands the element over to the layer.
    // Element ids are counted apart from layer ids and start at 0.
    const int32_t first = Room_AddElementToLayer(&room, layer, LayerElement_Make(kLayerElementSprite).release(), false);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(Room_FindElement(&room, first), Room_FindElement(&room, first)) << "the cached element";
    Room_DeleteElement(&room, first, false, false);
    // The lookups above left this element in the cache, so the delete must clear that entry too.
    // Otherwise this would return a pointer to a freed element.
    EXPECT_EQ(Room_FindElement(&room, first), nullptr);
    // Id 0 is free again but is not given out, so a script's old id cannot come to mean a new
    // element.
    EXPECT_EQ(Room_AddElementToLayer(&room, layer, LayerElement_Make(kLayerElementSprite).release(), false), 1);
}

TEST_F(LayerModel, AnEmptiedDynamicLayerGoesANamedOneStays)
{
    CLayer* named = Room_CreateLayer(&room, 0, "named");
    const int32_t onNamed = Room_AddElementToLayer(&room, named, LayerElement_Make(kLayerElementTile).release(), false);
    // No layer stands at depth 5, so this call makes a dynamic one for the element, which brings
    // the count to 2.
    const int32_t onDynamic = Room_AddElementAtDepth(&room, 5, LayerElement_Make(kLayerElementTile).release(), false,
                                                     true);
    ASSERT_EQ(Room_Layers(&room)->count, 2);
    // Both deletes pass the same arguments, so the different outcome comes from the kind of layer
    // alone.
    Room_DeleteElement(&room, onDynamic, true, false);
    Room_DeleteElement(&room, onNamed, true, false);
    EXPECT_EQ(Depths(room), (std::vector<int32_t>{0}));
}

TEST_F(LayerModel, ADynamicLayerMovedOntoAnotherOfItsDepthMergesIntoIt)
{
    CLayer* target = Room_CreateDynamicLayer(&room, 110);
    // Adds a sprite element under a name, so the order after the merge can be read from the names.
    auto named = [&](CLayer* layer, const char* name) {
        auto element = LayerElement_Make(kLayerElementSprite);
        element->name = name;
        Room_AddElementToLayer(&room, layer, element.release(), false);
    };
    named(target, "kept");
    CLayer* moving = Room_CreateDynamicLayer(&room, 100);
    named(moving, "moved");
    // Copied before the merge, which removes the moving layer and leaves its pointer unusable.
    const int32_t movingId = moving->id;
    Room_SetLayerDepth(&room, moving, 110, true);
    EXPECT_EQ(Room_FindLayerById(&room, movingId), nullptr);
    ASSERT_EQ(Room_Layers(&room)->count, 1);
    // The elements that come over are put in front of those already there.
    EXPECT_EQ(ElementNames(target), (std::vector<std::string>{"moved", "kept"}));
    // "moved" was the second element made and so has id 1. It keeps that id, while its layer
    // pointer must now name the target.
    EXPECT_EQ(Room_FindElement(&room, 1)->layer, target);
}

// The per-step animation of a room's layers: sprite and background elements over a sprite of 4
// frames (one wrap a step), tiles by depth, layers scrolling.
TEST_F(LayerModel, ElementsAnimateOneWrapAStep)
{
    auto* strip = new CSprite();
    strip->m_frameCount = 4;
    strip->m_playbackSpeed = 1.0f;
    const int32_t sprite = Sprite_Add(strip, "spr_strip");
    // The room's speed is the divisor for speeds given per second: 30 at a room speed of 60 is
    // half a frame a step.
    room.m_speed = 60;
    CLayer* layer = Room_CreateLayer(&room, 0, "anim");
    layer->hspeed = 2.0f;
    struct Case {
        int32_t kind, speedType;
        float speed, index, after;
    };
    // Each step adds the speed and then wraps at most once. 5.5 - 4 is 1.5, -0.5 + 4 is 3.5, and 9
    // - 4 is 5, still beyond the last frame. A background of speed type 0 moves by 30 / 60 = 0.5.
    // With type 1 it moves by the full 30, and 30 - 4 is 26.
    const Case cases[] = {
        {kLayerElementSprite, 0, 0.0f, 5.5f, 1.5f},       {kLayerElementSprite, 0, 0.0f, -0.5f, 3.5f},
        {kLayerElementSprite, 0, 0.0f, 9.0f, 5.0f},       {kLayerElementBackground, 0, 30.0f, 0.0f, 0.5f},
        {kLayerElementBackground, 1, 30.0f, 0.0f, 26.0f},
    };
    std::vector<CLayerElement*> elements;
    for (const Case& c : cases) {
        std::unique_ptr<CLayerElement> element = LayerElement_Make(c.kind);
        if (c.kind == kLayerElementSprite) {
            element->sprite.sprite = sprite;
            element->sprite.speedType = c.speedType;
            element->sprite.imageSpeed = c.speed;
            element->sprite.imageIndex = c.index;
        } else {
            element->background->sprite = sprite;
            element->background->speedType = c.speedType;
            element->background->imageSpeed = c.speed;
            element->background->imageIndex = c.index;
        }
        // The raw pointer is kept for the checks, while the layer takes the element over on the
        // next line.
        elements.push_back(element.get());
        Room_AddElementToLayer(&room, layer, element.release(), false);
    }
    Room_UpdateLayers(&room);
    for (size_t i = 0; i < elements.size(); ++i) {
        const CLayerElement* e = elements[i];
        const float index = e->kind == kLayerElementSprite ? e->sprite.imageIndex : e->background->imageIndex;
        EXPECT_FLOAT_EQ(index, cases[i].after) << "case " << i;
    }
    // The layer scrolls by its own speed in the same update, once from 0 to 2.
    EXPECT_FLOAT_EQ(layer->x, 2.0f);
    // The sprite table is shared between tests, so the sprite added here is removed again.
    Sprite_FreeAll();
}

// The step walks a layer's elements only as far as its last element that animates (backgrounds,
// sprites, tile maps), and not at all a layer of instances; the layer counts them through adds,
// deletes and merges.
TEST_F(LayerModel, ALayerCountsTheElementsThatAnimate)
{
    auto* strip = new CSprite();
    strip->m_frameCount = 4;
    strip->m_playbackSpeed = 1.0f;
    const int32_t sprite = Sprite_Add(strip, "spr_strip");
    room.m_speed = 60;
    // Makes a sprite that moves exactly one frame a step, since type 1 with speed 1 does not
    // depend on the room's speed. After an update its index tells whether the walk reached it.
    auto walker = [&](float index) {
        std::unique_ptr<CLayerElement> element = LayerElement_Make(kLayerElementSprite);
        element->sprite.sprite = sprite;
        element->sprite.speedType = 1;
        element->sprite.imageSpeed = 1.0f;
        element->sprite.imageIndex = index;
        return element.release();
    };
    CLayer* layer = Room_CreateDynamicLayer(&room, 10);
    for (int32_t i = 0; i < 3; ++i)
        Room_AddElementToLayer(&room, layer, LayerElement_Make(kLayerElementInstance).release(), false);
    // Instances are not animated by this walk, so a layer holding nothing else counts 0 and the
    // update below has no element to visit.
    EXPECT_EQ(layer->animatedCount, 0);
    Room_UpdateLayers(&room);

    CLayerElement* first = walker(0.0f);
    Room_AddElementToLayer(&room, layer, first, false);
    Room_AddElementToLayer(&room, layer, LayerElement_Make(kLayerElementTile).release(), false);
    // The tile map counts as animated and the legacy tile before it does not.
    Room_AddElementToLayer(&room, layer, LayerElement_Make(kLayerElementTilemap).release(), false);
    const int32_t background =
        Room_AddElementToLayer(&room, layer, LayerElement_Make(kLayerElementBackground).release(), false);
    Room_AddElementToLayer(&room, layer, LayerElement_Make(kLayerElementInstance).release(), false);
    // Three instances at the start and five more elements: a sprite, a tile, a tile map, a
    // background and an instance.
    EXPECT_EQ(layer->count, 8);
    EXPECT_EQ(layer->animatedCount, 3) << "the sprite, the tile map and the background";
    Room_UpdateLayers(&room);
    // The walk may end early only after the last animated element. A count that is too low would
    // leave this sprite at 0.
    EXPECT_FLOAT_EQ(first->sprite.imageIndex, 1.0f) << "behind the instances, still animated";

    Room_DeleteElement(&room, background, false, false);
    EXPECT_EQ(layer->animatedCount, 2);
    CLayer* moving = Room_CreateDynamicLayer(&room, 20);
    CLayerElement* second = walker(2.0f);
    Room_AddElementToLayer(&room, moving, second, false);
    EXPECT_EQ(moving->animatedCount, 1);
    // The moving layer reaches the depth of the first and merges into it. Its count has to be
    // added to the other's: 2 + 1 = 3.
    Room_SetLayerDepth(&room, moving, 10, true);
    ASSERT_EQ(Room_Layers(&room)->count, 1) << "merged";
    EXPECT_EQ(layer->animatedCount, 3);
    Room_UpdateLayers(&room);
    // The second step for this sprite, from 1 to 2, and the first for the merged one, from 2 to 3.
    EXPECT_FLOAT_EQ(first->sprite.imageIndex, 2.0f);
    EXPECT_FLOAT_EQ(second->sprite.imageIndex, 3.0f) << "the merged one animates in its new layer";
    Sprite_FreeAll();
}

// A packed game whose room has four layers; instances name their layers.
class LayerRooms : public LoaderTest {
protected:
    // The game is ended before the loader's own teardown takes away what it was loaded from.
    void TearDown() override
    {
        Game_End();
        LoaderTest::TearDown();
    }

    // Fills in the parts of a record that the tests have in common. The id stays -1 where a test
    // does not depend on a particular one.
    static PackLayer Layer(const char* name, int32_t type, int32_t depth, int32_t id = -1)
    {
        PackLayer layer;
        layer.hasName = true;
        layer.name = name;
        layer.type = type;
        layer.depth = depth;
        layer.id = id;
        return layer;
    }

    // Packs a game of one object and one room, loads it and prepares it, but does not start it. A
    // test can therefore look at the room's definition, or change it, before Game_Start copies it
    // into the live room. The result is false if either loading or preparing fails.
    bool Start(std::vector<PackLayer> layers, std::vector<RoomInstanceRecord> instances = {})
    {
        PackGame game;
        game.general.name = "layers";
        game.general.majorVersion = 2;
        game.general.roomOrder = {0};
        PackObject thing;
        thing.name = "obj_thing";
        game.objects = {thing};
        PackRoom room;
        room.name = "rm_layers";
        room.layers = std::move(layers);
        room.instances = std::move(instances);
        game.rooms = {room};
        return Load(Pack_Build(game, {})) && PrepareGame();
    }
};

TEST_F(LayerRooms, RecordsAreReadByDepthAndRaiseTheIdFloor)
{
    // The highest id stands on a layer that is neither the last record nor the first by depth, so
    // the floor has to be a true maximum.
    PackLayer assets = Layer("assets", PACK_LAYER_ASSETS, 100, 57);
    for (const char* name : {"A", "B", "C"}) {
        PackLayerSprite sprite;
        sprite.name = name;
        assets.sprites.push_back(sprite);
    }
    PackLayer map = Layer("map", PACK_LAYER_TILEMAP, 0, 3);
    map.tileset = 0;
    map.width = 2;
    map.height = 1;
    // The second cell has bits set far above its tile number, and all 32 must survive the reading.
    map.cells = {5, 0x30000005};
    ASSERT_TRUE(Start({assets, map, Layer("late", PACK_LAYER_NONE, 100, 4)}));
    CRoom* definition = Room_GetByIndex(0);
    // The records come in depths 100, 0, 100. The list is sorted by depth, and the two layers of
    // depth 100 keep the order of their records.
    EXPECT_EQ(Ids(*definition), (std::vector<int32_t>{3, 57, 4}));
    // Reading puts each element in front of the one before, which turns the records' order round.
    // The copy into the live room turns it back.
    EXPECT_EQ(ElementNames(Room_FindLayerById(definition, 57)), (std::vector<std::string>{"C", "B", "A"}));
    const CLayerElement* tilemap = Room_FindLayerById(definition, 3)->first;
    ASSERT_NE(tilemap, nullptr);
    EXPECT_EQ(tilemap->tilemap.cells, (std::vector<uint32_t>{5, 0x30000005}));
    EXPECT_EQ(Layer_MinimumId(), 57);
    // With no room given, the layer is linked into no list, so the test owns it and has to delete
    // it.
    const std::unique_ptr<CLayer> unlinked(Room_CreateLayer(nullptr, 0, nullptr));
    EXPECT_EQ(unlinked->id, 58);

    Game_Start();
    ASSERT_NE(Run_Room, nullptr);
    EXPECT_EQ(ElementNames(Room_FindLayerById(Run_Room, 57)), (std::vector<std::string>{"A", "B", "C"}))
        << "the live room holds the records' order";
}

TEST_F(LayerRooms, AnAssetsLayersSequencesFollowItsSpritesWithTheirPlacement)
{
    PackLayer assets = Layer("assets", PACK_LAYER_ASSETS, 0, 20);
    PackLayerSprite sprite;
    sprite.name = "S";
    assets.sprites = {sprite};
    PackLayerSequence sequence;
    sequence.name = "Q";
    sequence.sequence = 2;
    sequence.x = -7;
    sequence.y = 9;
    sequence.xscale = 2.0f;
    // One word carries both values: the top byte 0x80 becomes an alpha of 128 / 255, the lower
    // three the blend 0xFF0000.
    sequence.colour = 0x80FF0000;
    sequence.speedScale = 0.5f;
    sequence.speedType = 1;
    sequence.headPosition = 3.5f;
    sequence.angle = 45.0f;
    // The second sequence has only default values and no name. It shows up as the empty name at
    // the front of the list.
    assets.sequences = {sequence, PackLayerSequence{}};
    ASSERT_TRUE(Start({assets}));
    const CLayer* layer = Room_FindLayerById(Room_GetByIndex(0), 20);
    ASSERT_NE(layer, nullptr);
    // Sprites are read first and then the sequences, each going to the front, so the list runs
    // backwards from the last sequence to the sprite.
    EXPECT_EQ(ElementNames(layer), (std::vector<std::string>{"", "Q", "S"}));
    const CLayerElement* placed = layer->first->next;
    // The kind is checked before the sequence fields are read, since they mean something for this
    // kind alone.
    ASSERT_EQ(placed->kind, kLayerElementSequence);
    const LayerSequenceData& q = placed->sequence;
    EXPECT_EQ(q.sequence, 2);
    EXPECT_EQ(q.x, -7.0f);
    EXPECT_EQ(q.y, 9.0f);
    EXPECT_EQ(q.xscale, 2.0f);
    // The record left this at its default, so an unset scale must arrive as 1 and not as 0.
    EXPECT_EQ(q.yscale, 1.0f);
    EXPECT_EQ(q.blend, 0xFF0000u);
    EXPECT_NEAR(q.alpha, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(q.speedScale, 0.5f);
    EXPECT_EQ(q.speedType, 1);
    EXPECT_EQ(q.headPosition, 3.5f);
    EXPECT_EQ(q.angle, 45.0f);
}

TEST_F(LayerRooms, AnEffectGivenToADefinitionsLayerComesIntoTheLiveRoomsEffectLayers)
{
    ASSERT_TRUE(Start({Layer("glow", PACK_LAYER_NONE, 0, 7), Layer("plain", PACK_LAYER_NONE, 10, 8)}));
    CRoom* definition = Room_GetByIndex(0);
    RValue effect;
    JS_CreateObject(&effect); // stands in for an effect instance, a layer's only object value
    // Set on the definition before the start, because Game_Start is what carries it over into the
    // live room.
    Room_FindLayerById(definition, 7)->fx.Set(effect);
    Game_Start();
    ASSERT_NE(Run_Room, nullptr);
    const RValue& copied = Room_FindLayerById(Run_Room, 7)->fx.Get();
    ASSERT_EQ(copied.Kind(), VALUE_OBJECT);
    // Both rooms refer to the same object: the effect is shared and not cloned.
    EXPECT_EQ(copied.AsObject(), effect.AsObject());
    EXPECT_EQ(Room_FindLayerById(Run_Room, 8)->fx.Get().Kind(), VALUE_UNDEFINED);
    // The room's list names the one layer that has an effect. The plain layer must not appear in
    // it.
    EXPECT_EQ(Run_Room->m_effectLayers, (std::vector<int32_t>{7}));
}

TEST_F(LayerRooms, InstancesStandOnTheirLayersAndFollowTheirDepth)
{
    PackLayer named = Layer("Instances", PACK_LAYER_INSTANCES, 0);
    named.instances = {100001};
    // Both instances are in the room's records, but just 100001 is listed by a layer.
    ASSERT_TRUE(Start({named}, {{0, 0, 0, 100001}, {0, 0, 0, 100002}}));
    Game_Start();
    CInstance* listed = FindInstanceById(100001);
    CInstance* unlisted = FindInstanceById(100002);
    ASSERT_NE(listed, nullptr);
    ASSERT_NE(unlisted, nullptr);
    const CLayer* instancesLayer = Room_FindLayerByName(Run_Room, "Instances");
    EXPECT_EQ(listed->m_layer, instancesLayer->id);
    EXPECT_TRUE((listed->m_instanceFlags & INSTANCE_ON_LAYER) != 0);
    // Without a layer of its own the instance gets a dynamic layer of its depth, after the named one.
    CLayer* dynamic = Room_FindLayerById(Run_Room, unlisted->m_layer);
    ASSERT_NE(dynamic, nullptr);
    EXPECT_TRUE(dynamic->dynamic);
    EXPECT_EQ(Ids(*Run_Room), (std::vector<int32_t>{instancesLayer->id, dynamic->id}));

    // Alone on its dynamic layer, a small change takes the layer along; a large one moves it.
    unlisted->m_depth = 10.0f;
    Room_UpdateInstanceDepth(Run_Room, unlisted);
    // The layer itself changed its depth from 0 to 10 and kept its id, so the instance did not
    // have to move.
    EXPECT_EQ(dynamic->depth, 10);
    EXPECT_EQ(unlisted->m_layer, dynamic->id);
    // Kept for the check below, since the next change removes the layer.
    const int32_t oldLayer = dynamic->id;
    unlisted->m_depth = 100.0f;
    // From 10 to 100 is too far for the layer to follow, so the instance goes to another layer and
    // leaves this one empty.
    Room_UpdateInstanceDepth(Run_Room, unlisted);
    EXPECT_EQ(Room_FindLayerById(Run_Room, oldLayer), nullptr) << "the emptied dynamic layer is gone";
    EXPECT_EQ(Room_FindLayerById(Run_Room, unlisted->m_layer)->depth, 100);

    // On a named layer a depth change moves it to a dynamic layer; the named layer stays.
    listed->m_depth = -50.0f;
    Room_UpdateInstanceDepth(Run_Room, listed);
    // A named layer does not follow its instance, even when that was the last one on it, because
    // the room's design put it there.
    EXPECT_NE(listed->m_layer, instancesLayer->id);
    EXPECT_NE(Room_FindLayerByName(Run_Room, "Instances"), nullptr);
}

TEST_F(LayerRooms, PersistentInstancesTakeTheirLayersNameIntoTheNextRoom)
{
    // Start builds a single room, so this test packs its own game with two.
    PackGame game;
    game.general.name = "layers";
    game.general.majorVersion = 2;
    game.general.roomOrder = {0, 1};
    PackObject thing;
    thing.name = "obj_thing";
    game.objects = {thing};
    PackRoom first;
    first.name = "rm_first";
    PackLayer own = Layer("Own", PACK_LAYER_INSTANCES, 0, 1);
    own.instances = {100001};
    PackLayer shared = Layer("Shared", PACK_LAYER_INSTANCES, 5, 2);
    shared.instances = {100002};
    first.layers = {own, shared};
    first.instances = {{0, 0, 0, 100001}, {0, 0, 0, 100002}, {0, 0, 0, 100003}};
    PackRoom second;
    second.name = "rm_second";
    // The name differs from the first room's in its letter case and the depth is 50 instead of 5,
    // so a match can come from the name alone.
    second.layers = {Layer("shared", PACK_LAYER_INSTANCES, 50, 3)};
    game.rooms = {first, second};
    ASSERT_TRUE(Load(Pack_Build(game, {})) && PrepareGame());
    Game_Start();
    // Without the persistent flag the instances would end with the first room and there would be
    // nothing to place in the second.
    for (int32_t id : {100001, 100002, 100003}) FindInstanceById(id)->SetFlag(INSTANCE_PERSISTENT, true);
    FindInstanceById(100003)->m_depth = 7.0f;
    // Instance 100003 is listed by no layer and so stands on a dynamic one. Its new depth of 7 is
    // applied here, before the switch.
    Room_UpdateInstanceDepth(Run_Room, FindInstanceById(100003));

    SwitchRoom(1);
    // Reads Run_Room at the time of each call, so it looks in the second room here.
    auto layerOf = [](int32_t id) { return Room_FindLayerById(Run_Room, FindInstanceById(id)->m_layer); };
    // The room's layer of that name (names match without case), whatever its depth.
    ASSERT_NE(layerOf(100002), nullptr);
    EXPECT_EQ(layerOf(100002), Room_FindLayerByName(Run_Room, "shared"));
    // The instance takes the depth of the layer it joins, 50, and gives up its old 5.
    EXPECT_EQ(FindInstanceById(100002)->m_depth, 50.0f);
    // A name the room lacks: a layer of that name at the instance's depth.
    ASSERT_NE(layerOf(100001), nullptr);
    EXPECT_EQ(layerOf(100001)->name, "Own");
    EXPECT_FALSE(layerOf(100001)->dynamic);
    // The new layer takes the instance's depth, which it had from "Own" in the first room.
    EXPECT_EQ(layerOf(100001)->depth, 0);
    // A dynamic layer has no name: a dynamic layer of the depth again.
    ASSERT_NE(layerOf(100003), nullptr);
    EXPECT_TRUE(layerOf(100003)->dynamic);
    EXPECT_EQ(layerOf(100003)->depth, 7);
}

// The buffer starts at 64 bytes and grows as needed. The result runs up to the write cursor, so
// unused room at the end does not disturb a comparison of two saves.
std::vector<uint8_t> SavedGame()
{
    Buffer_Standard buffer(64, BUFFER_GROW, 1);
    EXPECT_TRUE(GameSave_Write(buffer));
    return {buffer.m_data, buffer.m_data + buffer.m_cursor};
}

// The bytes are taken by value because the buffer works on a pointer that is not const. The vector
// has to live until the read is over, as it does here.
bool LoadSavedGame(std::vector<uint8_t> bytes)
{
    Buffer_Standard buffer(bytes.data(), int32_t(bytes.size()), BUFFER_FIXED, 1, false);
    return GameSave_Read(buffer);
}

TEST_F(LayerRooms, EverySavedElementKindComesBackAndTheInstancesToTheirLayers)
{
    PackLayer background = Layer("back", PACK_LAYER_BACKGROUND, 100, 7);
    background.sprite = 3;
    background.htiled = true;
    PackLayer map = Layer("map", PACK_LAYER_TILEMAP, 50, 8);
    map.tileset = 1;
    map.width = 2;
    map.height = 2;
    map.cells = {1, 2, 3, 0x40000005};
    PackLayer assets = Layer("assets", PACK_LAYER_ASSETS, 20, 9);
    PackLayerSprite sprite;
    sprite.sprite = 4;
    sprite.x = 11;
    assets.sprites = {sprite};
    PackLayerTile tile;
    tile.sprite = 5;
    tile.width = 16;
    assets.tiles = {tile};
    PackLayer named = Layer("Instances", PACK_LAYER_INSTANCES, 0, 10);
    named.instances = {100001};
    ASSERT_TRUE(Start({background, map, assets, named}, {{0, 0, 0, 100001}}));
    Game_Start();
    // A value that the packed game does not have, so finding it after the load proves that the
    // live room was saved and not the definition.
    Room_FindLayerById(Run_Room, 8)->x = 12.5f;
    const std::vector<uint8_t> saved = SavedGame();

    // One layer is removed and another changed after the save, so what the checks find can have
    // come only from the saved bytes.
    Room_DestroyLayer(Run_Room, 8);
    Room_FindLayerById(Run_Room, 9)->first->sprite.x = -1.0f;
    ASSERT_TRUE(LoadSavedGame(saved));
    const CLayer* restored = Room_FindLayerById(Run_Room, 8);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->x, 12.5f);
    ASSERT_NE(restored->first, nullptr);
    EXPECT_EQ(restored->first->tilemap.cells, (std::vector<uint32_t>{1, 2, 3, 0x40000005}));
    EXPECT_EQ(Room_FindLayerById(Run_Room, 7)->first->background->sprite, 3);
    const CLayer* assetsLayer = Room_FindLayerById(Run_Room, 9);
    ASSERT_EQ(assetsLayer->count, 2);
    // The elements are told apart by their kind, so the check does not depend on their order.
    for (const CLayerElement* element = assetsLayer->first; element != nullptr; element = element->next) {
        if (element->kind == kLayerElementSprite) {
            EXPECT_EQ(element->sprite.x, 11.0f);
        }
        if (element->kind == kLayerElementTile) {
            EXPECT_EQ(element->tile.width, 16);
        }
    }
    CInstance* instance = FindInstanceById(100001);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->m_layer, 10);
    EXPECT_TRUE((instance->m_instanceFlags & INSTANCE_ON_LAYER) != 0);
    // Comparing the bytes of a second save also covers the fields that the checks above do not
    // name.
    EXPECT_EQ(SavedGame(), saved) << "saved again, the same game";
    // The restored ids hold the floor: a new layer never takes one of them.
    EXPECT_GT(Room_CreateLayer(Run_Room, 0, "new")->id, 10);
}

TEST_F(LayerRooms, ATruncatedOrLyingLayerBlockChangesNothing)
{
    PackLayer map = Layer("map", PACK_LAYER_TILEMAP, 50, 8);
    map.tileset = 1;
    map.width = 2;
    map.height = 1;
    map.cells = {6, 7};
    ASSERT_TRUE(Start({map}));
    Game_Start();
    const std::vector<uint8_t> saved = SavedGame();
    // Changed after the save, so a refused load that had already applied part of the block would
    // show up as another value.
    Room_FindLayerById(Run_Room, 8)->x = 3.0f;
    // Cut inside the cells; and the same with the tilemap's width claiming far more cells.
    std::vector<uint8_t> truncated(saved.begin(), saved.begin() + ptrdiff_t(saved.size() / 2));
    std::vector<uint8_t> lying = saved;
    // The two cells 6 and 7 as 32-bit numbers with the low byte first. They mark the tile map's
    // place in the saved bytes.
    const uint8_t cells[] = {6, 0, 0, 0, 7, 0, 0, 0};
    const auto found = std::search(lying.begin(), lying.end(), std::begin(cells), std::end(cells));
    ASSERT_NE(found, lying.end());
    // The width is three numbers (width, height, frame) before the cells.
    const size_t width = size_t(found - lying.begin()) - 12;
    // Confirms that the offset really lands on the width before the byte is changed. A new field
    // in the format would be noticed here.
    ASSERT_EQ(lying[width], 2);
    lying[width + 3] = 0x40; // 2 + 2^30 columns
    for (const auto& bytes : {truncated, lying}) {
        EXPECT_FALSE(LoadSavedGame(bytes));
        // The layer must still be there as well: a load that clears the room before it has read
        // the block would fail at this point.
        ASSERT_NE(Room_FindLayerById(Run_Room, 8), nullptr);
        EXPECT_EQ(Room_FindLayerById(Run_Room, 8)->x, 3.0f);
    }
}

// A saved tile's unused word is a real in the block: one that is not a number reads as 0 (the
// conversion to the word was undefined; found by the saved layers' fuzz target).
TEST_F(LayerModel, ASavedTileWordThatIsNotANumberReadsAsZero)
{
    CLayer* layer = Room_CreateLayer(&room, 0, "tiles");
    std::unique_ptr<CLayerElement> tile = LayerElement_Make(kLayerElementTile);
    // A value unusual enough to be found again by its bytes in the saved block.
    tile->tile.unused = 12345;
    Room_AddElementToLayer(&room, layer, tile.release(), false);
    Buffer_Standard written(256, BUFFER_GROW, 1);
    Room_SerialiseLayers(&room, written);
    std::vector<uint8_t> bytes(written.m_data, written.m_data + written.m_cursor);
    const float word = 12345.0f, nan = std::numeric_limits<float>::quiet_NaN();
    uint8_t pattern[4], replacement[4];
    // The floats are copied as raw bytes, in the same form as the block holds them, so they can be
    // searched for and replaced.
    std::memcpy(pattern, &word, 4);
    std::memcpy(replacement, &nan, 4);
    const auto found = std::search(bytes.begin(), bytes.end(), std::begin(pattern), std::end(pattern));
    ASSERT_NE(found, bytes.end());
    // The replacement is four bytes long like the original, so the fields after it stay where the
    // reader expects them.
    std::copy(std::begin(replacement), std::end(replacement), found);
    Buffer_Standard reading(bytes.data(), int32_t(bytes.size()), BUFFER_FIXED, 1, false);
    CRoom restored;
    // The failure mark outlasts a single read. It is cleared first so that an earlier failure is
    // not taken for one of this test.
    Save_ClearReadFailure();
    const int32_t count = Save_ReadCount(reading, kSavedLayerBlockBytes);
    ASSERT_EQ(count, 1);
    Room_RestoreLayers(&restored, reading, false);
    // The odd value is no reason to refuse the block. The word reads as 0 and the rest of the
    // layer comes back.
    ASSERT_FALSE(Save_ReadFailed());
    const CLayer* back = Room_FindLayerByName(&restored, "tiles");
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->first, nullptr);
    EXPECT_EQ(back->first->tile.unused, 0u);
}

// A saved tilemap of 2^31 - 1 by 2^31 - 1 cells is refused before anything is made: the count is
// compared with the bytes left, never multiplied (found by the saved layers' fuzz target).
TEST_F(LayerModel, AHugeSavedTilemapFailsTheRead)
{
    CLayer* layer = Room_CreateLayer(&room, 0, "map");
    std::unique_ptr<CLayerElement> map = LayerElement_Make(kLayerElementTilemap);
    map->tilemap.width = 2;
    map->tilemap.height = 1;
    // The cells match the width and height of 2 by 1, so the block is valid until the two sizes
    // are overwritten below.
    map->tilemap.cells = {6, 7};
    Room_AddElementToLayer(&room, layer, map.release(), false);
    Buffer_Standard written(256, BUFFER_GROW, 1);
    Room_SerialiseLayers(&room, written);
    std::vector<uint8_t> bytes(written.m_data, written.m_data + written.m_cursor);
    const uint8_t cells[] = {6, 0, 0, 0, 7, 0, 0, 0};
    const auto found = std::search(bytes.begin(), bytes.end(), std::begin(cells), std::end(cells));
    ASSERT_NE(found, bytes.end());
    // Width and height stand three and two numbers before the cells.
    const int32_t huge = 0x7FFFFFFF;
    // The fields before the cells are four bytes each: width at 12 back, height at 8, the frame at
    // 4. memcpy writes them without needing an aligned address.
    std::memcpy(&*(found - 12), &huge, 4);
    std::memcpy(&*(found - 8), &huge, 4);
    Buffer_Standard reading(bytes.data(), int32_t(bytes.size()), BUFFER_FIXED, 1, false);
    CRoom restored;
    Save_ClearReadFailure();
    // The layer count itself is still right, so the failure has to come from the tile map further
    // in.
    ASSERT_EQ(Save_ReadCount(reading, kSavedLayerBlockBytes), 1);
    Room_RestoreLayers(&restored, reading, false);
    EXPECT_TRUE(Save_ReadFailed());
    // This failure was wanted, so the mark is cleared again before another test reads a block.
    Save_ClearReadFailure();
}

TEST_F(LayerRooms, ABrokenLayerListFailsTheLoad)
{
    PackLayer map = Layer("map", PACK_LAYER_TILEMAP, 0, 1);
    map.tileset = 0;
    // 100000 by 100000 is ten thousand million cells, more than a 32-bit count can hold, while the
    // record supplies none of them.
    map.width = 100000;
    map.height = 100000; // cells far past the image
    PackGame game;
    game.general.name = "broken";
    game.general.majorVersion = 2;
    game.general.roomOrder = {0};
    PackRoom room;
    room.name = "rm";
    room.layers = {map};
    game.rooms = {room};
    std::vector<uint8_t> image = Pack_Build(game, {});
    // The load itself must refuse the game, before anything is prepared or started from it.
    EXPECT_FALSE(Load(image));
}

} // namespace
