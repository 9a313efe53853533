/*
 * Feeds JSON descriptions to GameDescription_Parse and checks the PackGame it fills, or the key
 * path in the error when it refuses. References between objects are settled inside Parse, while
 * code names wait for GameDescription_ResolveCode, which needs the code manifest and so must run
 * after it. The refusal tests put a marker in the output first, to show that a failed parse leaves
 * it alone. Colours without alpha are a third outcome: the parse succeeds and a warning goes to
 * stderr.
 */
#include "GameDescription.h"

#include <gtest/gtest.h>

namespace {

// The nested "window" object ends up in general, next to the top-level keys, while "options" has a
// structure of its own. Some of the option keys do not stay fields and come out as constants
// instead.
TEST(GameDescription, ReadsEveryKey)
{
    const char* text = R"({
        "name": "lanes", "displayName": "Lane Defence", "config": "Release", "gameId": 77,
        "majorVersion": 2, "debugDisabled": false, "lastInstanceId": 100500, "lastTileId": 10000001,
        "buildValue": 12345678901, "gameSpeed": 30,
        "window": {"width": 1280, "height": 720, "fullscreen": true, "resizable": true, "splash": false},
        "options": {"showCursor": false, "windowColour": 255, "sleepMargin": 4, "drawColour": 16711680,
                    "version": {"major": 1, "minor": 2}, "constants": {"difficulty": "hard"},
                    "copyOnWriteArrays": true},
        "features": ["a"], "functions": ["@@This@@"], "variables": ["gold"]
    })";
    PackGame input;
    std::string error;
    ASSERT_TRUE(GameDescription_Parse(text, &input, &error)) << error;
    EXPECT_EQ(input.general.name, "lanes");
    EXPECT_EQ(input.general.displayName, "Lane Defence");
    EXPECT_EQ(input.general.configName, "Release");
    EXPECT_EQ(input.general.gameId, 77u);
    EXPECT_EQ(input.general.debugDisabled, 0);
    EXPECT_EQ(input.general.lastInstanceId, 100500u);
    // 12345678901 is beyond the 32-bit maximum of 4294967295, so a field or conversion of that
    // width would cut it and fail here.
    EXPECT_EQ(input.general.buildValue, 12345678901ull);
    EXPECT_EQ(input.general.gameSpeed, 30.0f);
    EXPECT_EQ(input.general.windowWidth, 1280u);
    // 0x41 is 0x40 | 0x01, exactly two bits. The whole word is compared, so a description that
    // sets any further bit fails too.
    EXPECT_EQ(input.general.flags, 0x41u);
    EXPECT_FALSE(input.options.showCursor);
    EXPECT_TRUE(input.options.copyOnWriteArrays);
    EXPECT_EQ(input.options.windowColour, 255u);
    // A vector of pairs, so the order counts as well as the content. Constants derived from
    // sleepMargin, drawColour and version come before the game's own "difficulty", and their
    // numbers are stored as text: 4 becomes "4".
    const std::vector<std::pair<std::string, std::string>> constants = {{"@@SleepMargin", "4"},
                                                                        {"@@DrawColour", "16711680"},
                                                                        {"VersionMajor", "1"},
                                                                        {"VersionMinor", "2"},
                                                                        {"difficulty", "hard"}};
    EXPECT_EQ(input.options.constants, constants);
    EXPECT_EQ(input.features, std::vector<std::string>{"a"});
    EXPECT_EQ(input.functions, std::vector<std::string>{"@@This@@"});
    EXPECT_EQ(input.variables, std::vector<std::string>{"gold"});
}

// A described game has sound unless its options turn it off: without the audio flag the runner
// keeps every sound silent.
TEST(GameDescription, SoundIsOnUnlessTheOptionsTurnItOff)
{
    struct Case {
        const char* text;
        bool audio;
    };
    // The second case has an options object without the key, so the default must hold there too
    // and not only when "options" is absent altogether. Only an explicit false turns the flag off.
    const Case cases[] = {
        {R"({"name": "g"})", true},
        {R"({"name": "g", "options": {"showCursor": false}})", true},
        {R"({"name": "g", "options": {"audioGroups": true}})", true},
        {R"({"name": "g", "options": {"audioGroups": false}})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PackGame input;
        std::string error;
        ASSERT_TRUE(GameDescription_Parse(c.text, &input, &error)) << error;
        EXPECT_EQ(input.options.audioGroups, c.audio);
    }
}

// Each text carries a single fault, so the key path expected in the message can come from that
// fault only.
TEST(GameDescription, RefusesWhatItCannotWrite)
{
    const struct {
        const char* text;
        const char* mentions;
    } cases[] = {
        {R"({})", "name"},
        {R"({"name": ""})", "name"},
        {R"({"name": 3})", "name"},
        {R"({"name": "x", "nmae": "y"})", "game.json.nmae"},
        {R"({"name": "x", "window": {"width": 0}})", "window.width"},
        {R"({"name": "x", "window": {"fulscreen": true}})", "window.fulscreen"},
        {R"({"name": "x", "gameId": -1})", "gameId"},
        {R"({"name": "x", "gameId": 4294967296})", "gameId"},
        {R"({"name": "x", "gameSpeed": "fast"})", "gameSpeed"},
        {R"({"name": "x", "options": {"sleepMargin": -2}})", "options.sleepMargin"},
        {R"({"name": "x", "options": {"showCursor": 1}})", "options.showCursor"},
        {R"({"name": "x", "options": {"constants": {"@@SleepMargin": "3"}}})", "options.constants.@@SleepMargin"},
        {R"({"name": "x", "options": {"constants": {"a": 3}}})", "options.constants.a"},
        {R"({"name": "x", "features": "a"})", "features"},
        {R"({"name": "x\u0000y"})", "name"},
        {R"({"name": )", "game.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        PackGame input;
        // A marker that must survive the refused parse. It would be overwritten if the parser
        // filled the caller's structure as it went and found the fault later.
        input.general.name = "untouched";
        std::string error;
        EXPECT_FALSE(GameDescription_Parse(c.text, &input, &error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_EQ(input.general.name, "untouched");
    }
}

// Covers both stages. Parse fills objects and rooms but can only remember which code names they
// mention; ResolveCode then looks the names up in the manifest and writes the indices into the
// same records. The last part shows a name the manifest lacks.
TEST(GameDescription, ReadsObjectsAndRoomsAndResolvesTheirCodeByName)
{
    const char* text = R"({
        "name": "lanes",
        "objects": [
            {"name": "obj_lane", "depth": -10, "persistent": true, "sprite": 3, "density": 0.75,
             "points": [[0, 0], [4.5, 2]],
             "events": [{"type": 0, "code": "twl_Object_obj_lane_Create_0"}, {"type": 7, "subtype": 4},
                        {"type": 3, "subtype": 0, "code": "twl_Object_obj_lane_Step_0"}]},
            {"name": "obj_enemy", "parent": 0, "visible": false, "present": true}
        ],
        "rooms": [
            {"name": "rm_field", "caption": "Field", "width": 1280, "height": 720, "speed": 60,
             "persistent": true, "backgroundColour": 255, "creationCode": "twl_Script_field_start",
             "viewsEnabled": true, "gravityY": 9.5,
             "backgrounds": [{"visible": true, "index": 2, "hspeed": -1}],
             "views": [{"visible": true, "viewWidth": 320, "viewHeight": 180, "objectToFollow": 0}],
             "instances": [{"x": 10, "y": 20, "objectIndex": 1, "id": 100001, "xscale": 2,
                            "creationCode": "twl_Script_field_start", "preCreateCode": "twl_Object_obj_lane_Step_0",
                            "colour": 4278190335}],
             "tiles": [{"x": 32, "background": 1, "width": 16, "height": 16, "depth": 100, "id": 10000001}]},
            {"name": "rm_empty", "present": false}
        ]
    })";
    PackGame input;
    std::string error;
    ASSERT_TRUE(GameDescription_Parse(text, &input, &error)) << error;
    ASSERT_EQ(input.objects.size(), 2u);
    // A reference into input.objects, as `field` below is into input.rooms. Both are read again
    // after ResolveCode to see the indices it wrote, which works only as long as that call changes
    // the records in place and does not rebuild the vectors.
    const PackObject& lane = input.objects[0];
    EXPECT_EQ(lane.name, "obj_lane");
    EXPECT_EQ(lane.depth, -10);
    EXPECT_TRUE(lane.persistent);
    EXPECT_EQ(lane.sprite, 3);
    // 0.75, like 4.5 and 9.5 in this text, has an exact binary form, so an equality check on a
    // 32-bit float is reliable. Values such as 0.1 would need a tolerance.
    EXPECT_EQ(lane.density, 0.75f);
    EXPECT_EQ(lane.points, (std::vector<std::pair<float, float>>{{0.0f, 0.0f}, {4.5f, 2.0f}}));
    ASSERT_EQ(lane.events.size(), 3u);
    EXPECT_EQ(lane.events[1].type, 7);
    EXPECT_EQ(lane.events[1].subtype, 4);
    // No code has to stay distinct from index 0, which is a valid entry: the lane's Create event
    // resolves to 0 below.
    EXPECT_FALSE(lane.events[1].codeIndex.has_value()) << "an event without code";
    // A parent is an index into the objects list, so 0 is obj_lane.
    EXPECT_EQ(input.objects[1].parent, 0);
    EXPECT_FALSE(input.objects[1].visible);
    ASSERT_EQ(input.rooms.size(), 2u);
    const PackRoom& field = input.rooms[0];
    EXPECT_EQ(field.caption, "Field");
    EXPECT_EQ(field.width, 1280);
    EXPECT_EQ(field.speed, 60);
    EXPECT_TRUE(field.persistent);
    EXPECT_EQ(field.backgroundColour, 255u);
    EXPECT_EQ(field.gravityY, 9.5f);
    ASSERT_EQ(field.backgrounds.size(), 1u);
    EXPECT_EQ(field.backgrounds[0].index, 2);
    EXPECT_EQ(field.backgrounds[0].hspeed, -1);
    ASSERT_EQ(field.views.size(), 1u);
    EXPECT_EQ(field.views[0].viewWidth, 320);
    EXPECT_EQ(field.views[0].portWidth, 640) << "unlisted keys keep the writer's defaults";
    ASSERT_EQ(field.instances.size(), 1u);
    EXPECT_EQ(field.instances[0].objectIndex, 1);
    EXPECT_EQ(field.instances[0].xscale, 2.0f);
    // 4278190335 is 0xFF0000FF, more than a signed 32-bit number can hold, so the colour has to
    // stay unsigned from the JSON to the record.
    EXPECT_EQ(field.instances[0].colour, 4278190335u);
    ASSERT_EQ(field.tiles.size(), 1u);
    EXPECT_EQ(field.tiles[0].id, 10000001);
    // A room that is not present still takes its place in the list, so the indices of the rooms
    // after it do not shift.
    EXPECT_FALSE(input.rooms[1].present);

    // The first member of an entry is the index expected in the records below: the Create event
    // gives 0, the Step event 1 and the script 2.
    const std::vector<CodeManifestEntry> manifest = {
        {0, CODE_KIND_OBJECT_EVENT, "twl_Object_obj_lane_Create_0", false},
        {1, CODE_KIND_OBJECT_EVENT, "twl_Object_obj_lane_Step_0", false},
        {2, CODE_KIND_SCRIPT, "twl_Script_field_start", false},
    };
    ASSERT_TRUE(GameDescription_ResolveCode(&input, manifest, &error)) << error;
    // The names noted by Parse are used up here; an empty list means that none is left waiting.
    EXPECT_TRUE(input.codeNames.empty());
    EXPECT_EQ(lane.events[0].codeIndex, 0u);
    EXPECT_EQ(lane.events[2].codeIndex, 1u);
    EXPECT_EQ(field.creationCode, 2);
    // The room and its instance name the same script, and both get index 2; one entry may be used
    // from several places. The instance's preCreateCode names an object event instead of a script
    // and resolves just as well.
    EXPECT_EQ(field.instances[0].creationCode, 2);
    EXPECT_EQ(field.instances[0].preCreateCode, 1);

    // Parse accepts the unknown name, as it has no manifest to compare it with. The refusal comes
    // from ResolveCode, whose message has to give both the key path and the name that was not
    // found.
    PackGame unknown;
    ASSERT_TRUE(
        GameDescription_Parse(R"({"name": "x", "rooms": [{"creationCode": "twl_Script_gone"}]})", &unknown, &error));
    EXPECT_FALSE(GameDescription_ResolveCode(&unknown, manifest, &error));
    EXPECT_NE(error.find("rooms[0].creationCode"), std::string::npos) << error;
    EXPECT_NE(error.find("twl_Script_gone"), std::string::npos) << error;
}

// The same checks for nested records, where the expected path includes the list indices down to
// the faulty key.
TEST(GameDescription, RefusesObjectsAndRoomsItCannotWrite)
{
    // Several values sit just past a limit. Parent 1 is out of range with one object, and with two
    // it makes objects[1] its own parent. 2147483648 is one above the signed 32-bit maximum,
    // 16777216 is 2^24 and so one above a 24-bit colour, and the views list has nine entries. An
    // instance needs both an existing object and an id: index 0 is refused while the game has no
    // objects, and once it has one the missing id is reported. -3.5e38 lies just beyond the 32-bit
    // float range of about 3.4e38.
    const struct {
        const char* text;
        const char* mentions;
    } cases[] = {
        {R"({"name": "x", "objects": {}})", "objects"},
        {R"({"name": "x", "objects": [{"nmae": "a"}]})", "objects[0].nmae"},
        {R"({"name": "x", "objects": [{"parent": 1}]})", "objects[0].parent"},
        {R"({"name": "x", "objects": [{}, {"parent": 1}]})", "objects[1].parent"},
        {R"({"name": "x", "objects": [{"depth": 2147483648}]})", "objects[0].depth"},
        {R"({"name": "x", "objects": [{"density": "heavy"}]})", "objects[0].density"},
        {R"({"name": "x", "objects": [{"points": [[1]]}]})", "objects[0].points[0]"},
        {R"({"name": "x", "objects": [{"events": [{"subtype": 1}]}]})", "objects[0].events[0].type"},
        {R"({"name": "x", "objects": [{"events": [{"type": 15}]}]})", "objects[0].events[0].type"},
        {R"({"name": "x", "objects": [{"events": [{"type": 0, "code": 4}]}]})", "objects[0].events[0].code"},
        {R"({"name": "x", "rooms": [{"width": 0}]})", "rooms[0].width"},
        {R"({"name": "x", "rooms": [{"level": 2}]})", "rooms[0].level"},
        {R"({"name": "x", "rooms": [{"backgroundColour": 16777216}]})", "rooms[0].backgroundColour"},
        {R"({"name": "x", "rooms": [{"views": [{}, {}, {}, {}, {}, {}, {}, {}, {}]}]})", "rooms[0].views"},
        {R"({"name": "x", "rooms": [{"views": [{"viewWidth": -1}]}]})", "rooms[0].views[0].viewWidth"},
        {R"({"name": "x", "rooms": [{"instances": [{"id": 100001}]}]})", "rooms[0].instances[0].objectIndex"},
        {R"({"name": "x", "rooms": [{"instances": [{"objectIndex": 0, "id": 100001}]}]})",
         "rooms[0].instances[0].objectIndex"},
        {R"({"name": "x", "objects": [{}], "rooms": [{"instances": [{"objectIndex": 0}]}]})",
         "rooms[0].instances[0].id"},
        {R"({"name": "x", "rooms": [{"tiles": [{"xscale": null}]}]})", "rooms[0].tiles[0].xscale"},
        // New instances would take the id of the one placed.
        {R"({"name": "x", "lastInstanceId": 100001, "objects": [{}],
             "rooms": [{"name": "rm", "instances": [{"objectIndex": 0, "id": 100002}]}]})",
         "lastInstanceId: 100001 is below the id 100002 of an instance placed in room \"rm\""},
        // Beyond what a 32-bit real holds: it would turn into an infinity in the record.
        {R"({"name": "x", "rooms": [{"gravityY": 1e39}]})", "rooms[0].gravityY"},
        {R"({"name": "x", "objects": [{"density": -3.5e38}]})", "objects[0].density"},
        {R"({"name": "x", "gameSpeed": 1e300})", "gameSpeed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        PackGame input;
        input.general.name = "untouched";
        std::string error;
        EXPECT_FALSE(GameDescription_Parse(c.text, &input, &error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        // The fault may come late, for instance in a room's instance after the objects were read
        // without trouble, and still nothing may reach the caller's structure.
        EXPECT_EQ(input.general.name, "untouched");
    }
}

// A type 4 event names its partner by object name, and the parser stores that object's index as
// the subtype. Ship and rock name each other, so one of the two names always points at an object
// further down the list. The lookup therefore cannot finish while the objects are still being
// read.
TEST(GameDescription, CollisionEventsNameTheirOtherObject)
{
    PackGame input;
    std::string error;
    // The name may point forwards or backwards; a number subtype stays as written.
    ASSERT_TRUE(GameDescription_Parse(R"({"name": "x", "objects": [
        {"name": "obj_ship", "events": [{"type": 4, "object": "obj_rock"}]},
        {"name": "obj_rock", "events": [{"type": 4, "object": "obj_ship"}, {"type": 4, "subtype": 7}]}]})",
                                      &input, &error))
        << error;
    // obj_rock is objects[1], so the ship's event gets 1, and the rock's gets 0 for obj_ship.
    EXPECT_EQ(input.objects[0].events[0].subtype, 1);
    EXPECT_EQ(input.objects[1].events[0].subtype, 0);
    // The game has only two objects, yet 7 is kept: a subtype given as a number is not checked
    // against the list.
    EXPECT_EQ(input.objects[1].events[1].subtype, 7);
    // Unlike code names, these are settled before Parse returns, so the caller has no second step
    // to run for them.
    EXPECT_TRUE(input.eventObjectNames.empty());

    // Three ways to name no usable object: a name that nobody has, a number where a name is
    // expected (although objects[1] exists), and the name of an object whose "present" is false.
    // In the last the fault is in the second event of the third object, which checks both indices
    // of the path.
    const struct {
        const char* text;
        const char* mentions;
    } refused[] = {
        {R"({"name": "x", "objects": [{"name": "a", "events": [{"type": 4, "object": "b"}]}]})",
         "objects[0].events[0].object"},
        {R"({"name": "x", "objects": [{"name": "a", "events": [{"type": 4, "object": 1}]}, {"name": "b"}]})",
         "objects[0].events[0].object"},
        {R"({"name": "x", "objects": [{"name": "a"}, {"name": "b", "present": false},
             {"events": [{"type": 3}, {"type": 4, "object": "b"}]}]})",
         "objects[2].events[1].object"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        PackGame refusedInput;
        EXPECT_FALSE(GameDescription_Parse(c.text, &refusedInput, &error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

} // namespace

// A layer's colour is 0xAABBGGRR: one without its alpha byte draws fully transparent. It packs as
// given, with a warning that names the key and the opaque value; an opaque one packs silently.
TEST(GameDescription, WarnsOfALayerColourWithoutItsAlphaByte)
{
    // 4210752 is 0x00404040. With 0xFF000000 (4278190080) added it becomes 4282400832, which is
    // the value the second layer uses and the one the warning for the first must suggest.
    const char* text = R"({"name": "g", "majorVersion": 2,
        "rooms": [{"name": "r", "layers": [
            {"name": "Back", "type": "background", "background": {"colour": 4210752}},
            {"name": "Opaque", "type": "background", "background": {"colour": 4282400832}},
            {"name": "Black", "type": "background", "background": {"colour": 0}}]}]})";
    PackGame input;
    std::string error;
    // Capturing has to start before the parse, because the warnings are written during it.
    // GetCapturedStderr ends the capture and returns the text.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(GameDescription_Parse(text, &input, &error)) << error;
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_NE(warnings.find("warning: rooms[0].layers[0].background.colour: 4210752 has no alpha byte"),
              std::string::npos)
        << warnings;
    EXPECT_NE(warnings.find("4282400832 is the same colour opaque"), std::string::npos) << warnings;
    // The opaque layer is the control: its path must not turn up in the text, or the warning would
    // be given for every colour.
    EXPECT_EQ(warnings.find("layers[1]"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("rooms[0].layers[2].background.colour: 0 has no alpha byte"), std::string::npos)
        << "black without its alpha byte draws nothing either: " << warnings;
    ASSERT_EQ(input.rooms[0].layers.size(), 3u);
    EXPECT_EQ(input.rooms[0].layers[0].colour, 4210752u) << "packed as given";
}
