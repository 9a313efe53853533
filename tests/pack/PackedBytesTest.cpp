// The bytes the packer writes are the data file's contract with every runner that reads it: each
// image below goes through every writer and every layout variant, and its digest was taken when
// the writers still spelled the layouts out by hand. A digest that moves means the format moved.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CodeWriters.h"
#include "DataFileWriter.h"
#include "DebugInfoWriter.h"
#include "GameDescription.h"
#include "GeneralInfoWriter.h"
#include "ObjectWriter.h"
#include "OptionsWriter.h"
#include "Pack.h"
#include "RoomWriter.h"
#include "SequenceWriter.h"
#include "TimelineWriter.h"

namespace {

// FNV-1a, 64 bits: enough to tell two images apart, short enough to keep in a table.
uint64_t Digest(const std::vector<uint8_t>& image)
{
    // The order of the two steps matters: the byte is mixed in before the multiplication. Swapping
    // them, or changing either constant, would change the digests in the table although no image
    // had moved.
    uint64_t hash = 0xCBF29CE484222325ull;
    for (uint8_t byte : image) hash = (hash ^ byte) * 0x100000001B3ull;
    return hash;
}

// The values are the same whatever the format and major version, so two rows of the table that
// both carry the texts differ in size through the layout alone: format 12 gives 208 bytes and
// format 13 gives 212, a growth of one word.
PackGeneral General(uint8_t format, int32_t major)
{
    PackGeneral general;
    general.debugDisabled = 0;
    general.formatVersion = format;
    general.configName = "Release";
    general.lastInstanceId = 100123;
    general.lastTileId = 10000456;
    general.gameId = 77;
    general.name = "bytes";
    general.majorVersion = major;
    general.windowWidth = 800;
    general.windowHeight = 450;
    general.flags = 0x14061;
    // Eight different bytes, so that a swap of the two halves or a change of byte order alters the
    // digest.
    general.buildValue = 0x0102030405060708ull;
    general.displayName = "Bytes";
    general.featureMask = 0x4;
    // Three rooms in an order that is neither ascending nor descending, so that writing them
    // sorted or reversed would be noticed.
    general.roomOrder = {2, 0, 1};
    general.gameSpeed = 30.0f;
    return general;
}

std::vector<uint8_t> GeneralImage(uint8_t format, int32_t major, bool texts)
{
    DataFileWriter file;
    PackGeneral general = General(format, major);
    // Resetting leaves the two names without a value, which is a different input from an empty
    // text. Formats 9 and 14 (with major version 2) are built this way, the other GEN8 rows with
    // both names present.
    if (!texts) {
        general.configName.reset();
        general.displayName.reset();
    }
    Pack_WriteGeneralInfo(file, general);
    return file.Finish();
}

// One image holds two option writes: the first with nearly all settings changed and the layout
// chosen by the parameter, the second with the defaults and layout version 3. The second is the
// same in both rows of the table, so the difference between their sizes, 395 - 311 = 84 bytes,
// comes from the first.
std::vector<uint8_t> OptionsImage(bool older)
{
    PackOptions options;
    options.olderLayout = older;
    options.fullscreen = true;
    options.audioGroups = true;
    // The false values sit among true ones so that the flags do not all look alike: a writer that
    // mixed up one of these with a neighbour set to true would produce other bytes.
    options.showCursor = false;
    options.altEnterFullscreen = false;
    options.freezeWhenInactive = true;
    options.errorsFatal = true;
    options.collisionCompatibility = true;
    options.fileSandboxOff = true;
    options.copyOnWriteArrays = true;
    options.windowColour = 0x123456;
    options.recordedFlags = 0xFFFFFFFFu;
    options.constants = {{"@@SleepMargin", "4"}, {"@@DrawColour", "255"}, {"VersionMajor", "3"}, {"k", ""}};
    DataFileWriter file;
    Pack_WriteOptions(file, options);
    PackOptions layoutThree;
    layoutThree.layoutVersion = 3;
    Pack_WriteOptions(file, layoutThree);
    return file.Finish();
}

// Puts the chunks that describe code into one image, in the new or the older code format. The
// parameter goes to the function and the variable writer, and the table's two rows differ by 366 -
// 330 = 36 bytes on account of it.
std::vector<uint8_t> CodeImage(bool newCodeFormat)
{
    DataFileWriter file;
    // Sixteen bytes for the references below to point into: the function's place is offset 8 and
    // the variable's is offset 0, both inside this chunk. It stands in for code, so its content
    // does not matter beyond being constant.
    file.Chunk("DAFL").Zeros(16);
    Pack_WriteScripts(file, {{"twl_Script_a", 0, true}, {"", 0, false}, {"twl_Script_b", 0x80000001u, true}});
    Pack_WriteGlobalScripts(file, {4, 7});
    Pack_WriteGameEndScripts(file, {9});
    // One function with two uses and a place, and one with no uses and an empty place, so that
    // both kinds of record are written. The variables further down follow the same pattern.
    Pack_WriteFunctions(file, {{"@@This@@", 2, PackPlace{"DAFL", 8}}, {"f", 0, {}}}, newCodeFormat);
    PackVariables variables;
    variables.newCodeFormat = newCodeFormat;
    variables.globalCount = 1;
    variables.instanceCount = 2;
    variables.largestLocalCount = 3;
    variables.references = {{"g", 2, PackPlace{"DAFL", 0}}, {"i", 0, {}}};
    Pack_WriteVariables(file, variables);
    Pack_WriteFeatures(file, {"one", "", "two"});
    // Fixes where the string table goes before the image is finished. The images of objects, rooms
    // and timelines below leave this call out and go straight to Finish, so the digests cover both
    // ways of ending a file.
    file.StringTableHere();
    return file.Finish();
}

// One name of each kind the game manifest below also uses: a script, an object event and a global
// script.
std::vector<uint8_t> CodeEntriesImage()
{
    DataFileWriter file;
    Pack_WriteCodeEntries(file, {"twl_Script_a", "twl_Object_obj_probe_Step_0", "twl_GlobalScript_g"});
    file.StringTableHere();
    return file.Finish();
}

// Three objects: one with its members set, an absent one between, and one with little but a name.
// The sizes can be checked against the offsets in ObjectWriterTest. From version 8 to 15 a record
// grows by 84 - 72 = 12 bytes, and two present objects make 731 - 707 = 24. From version 5 to 8 it
// grows by 36 bytes plus 8 for each point: 2 * 36 + 2 * 8 = 88 = 707 - 619.
std::vector<uint8_t> ObjectImage(uint8_t dataVersion)
{
    PackObject full;
    full.name = "obj_full";
    full.sprite = 4;
    full.visible = false;
    full.managed = true;
    full.solid = true;
    full.depth = -20;
    full.persistent = true;
    full.parent = 2;
    full.mask = 3;
    full.usesPhysics = true;
    full.sensor = true;
    full.shape = 2;
    full.density = 0.75f;
    full.restitution = 0.25f;
    full.group = -3;
    full.linearDamping = 0.5f;
    full.angularDamping = 0.125f;
    full.friction = 0.375f;
    full.awake = false;
    full.kinematic = true;
    full.points = {{1.0f, 2.0f}, {3.5f, -4.0f}};
    // The types are out of order and type 3 comes twice, with three other events between. The
    // writer groups by type and keeps the given order inside one, so type 3 lists subtype 0 with
    // code 7, then subtype 1 with code 12. The event of type 7 has no code.
    full.events = {{3, 0, 7u}, {8, 64, 9u}, {5, 160, 11u}, {7, 10, std::nullopt}, {3, 1, 12u}};
    PackObject absent;
    absent.present = false;
    PackObject plain;
    plain.name = "obj_plain";
    DataFileWriter file;
    Pack_WriteObjects(file, {full, absent, plain}, dataVersion);
    return file.Finish();
}

// Four rooms cover the cases: one with its lists filled, an absent one, one with only a name set,
// and one whose lists have unusual lengths. The absent room stands second, so the rooms after it
// also show that it keeps its slot.
std::vector<uint8_t> RoomImage()
{
    PackRoom full;
    full.name = "rm_full";
    full.caption = "Full";
    full.width = 800;
    full.height = 600;
    full.speed = 45;
    full.persistent = true;
    full.backgroundColour = 0x102030;
    full.showBackgroundColour = false;
    full.creationCode = 6;
    full.viewsEnabled = true;
    full.clearWindowBeforeViews = true;
    full.clearDisplayBuffer = false;
    full.level = -2;
    full.physicsWorld = true;
    full.gravityX = 1.5f;
    full.gravityY = -2.0f;
    full.pixelsToMetres = 0.25f;
    full.backgrounds.resize(8);
    // Filled by position, as are the view, the instances and the tile below: the values follow the
    // order of the struct's members, so moving or inserting a member there changes what these
    // lists mean. The seven other backgrounds keep their defaults.
    full.backgrounds[3] = {true, true, 5, 10, 20, false, true, 2, -3, true};
    full.views.resize(8);
    full.views[1] = {true, 1, 2, 300, 200, 4, 5, 600, 400, 16, 8, 3, 4, 2};
    full.instances = {{10, 20, 0, 100001, 3, 2.0f, 0.5f, 0.25f, 2, 0x80FF0000u, 45.0f, 4},
                      {30, 40, 1, 100002, -1, 1.0f, 1.0f, 1.0f, 0, 0xFFFFFFFFu, 0.0f, -1}};
    full.tiles = {{1, 2, 3, 4, 5, 6, 7, 1000, 10000001, 2.0f, 3.0f, 0x7F00FF00u}};
    PackRoom absent;
    absent.present = false;
    PackRoom plain;
    plain.name = "rm_plain";
    PackRoom odd;
    odd.name = "rm_odd";
    // Ten backgrounds and three views, where the full room has eight of each. The last entry of
    // both lists gets a value of its own, so a change in how the writer treats longer or shorter
    // lists shows in the digest.
    odd.backgrounds.resize(10);
    odd.backgrounds[9].index = 9;
    odd.views.resize(3);
    odd.views[2].portX = 77;
    DataFileWriter file;
    Pack_WriteRooms(file, {full, absent, plain, odd});
    return file.Finish();
}

std::vector<uint8_t> TimelineImage()
{
    PackTimeline absent;
    absent.present = false;
    DataFileWriter file;
    // The first present timeline has its moments out of order (40, -2, 15), one of them negative
    // and without code, so the digest depends on how the writer orders them. The second has no
    // moments at all, which is not the same as the absent one in front.
    Pack_WriteTimelines(file,
                        {absent, {true, "tl_waves", {{40, 7u}, {-2, std::nullopt}, {15, 9u}}}, {true, "tl_empty", {}}});
    return file.Finish();
}

// A sequence of every key kind the chunk has words for: a message, a moment, tags, an owned
// curve, a sub-track, real keys with and without an inline curve, and a sprite's sequence.
std::vector<uint8_t> SequenceImage()
{
    PackSequenceKey message;
    message.messages = {"go", "stop"};
    PackSequenceKey moment;
    moment.text = "scr_moment";
    PackSequenceKey real;
    real.value = 2.5f;
    // This key names a curve by index, while the next one carries its curve inline; both end up in
    // the same keyframe, so the two forms are written side by side.
    real.index = 0;
    PackSequenceKey curved;
    curved.channel = 1;
    curved.curve = PackSequenceCurve{{{std::string("y"), 1, 8, {{0, 1, 0, 0, 0, 0}, {1, 2, 0, 0, 0, 0}}}}};
    PackSequenceTrack parameter;
    parameter.model = "GMRealTrack";
    parameter.name = "position";
    parameter.subType = 14;
    parameter.interpolation = 1;
    parameter.keyframes = {{0, 10, true, false, {real, curved}}};
    PackSequenceTrack graphic;
    graphic.model = "GMGraphicTrack";
    graphic.name = "spr";
    graphic.tags = {{0, 7}, {1, 0}};
    graphic.curves = {{"TWAnimCurve", PackSequenceCurve{}}};
    // The sub-track is complete before it is handed over, and so is this track before the two
    // sequences below take it. Keep that order when adding members, as a later change to the local
    // variable need not reach its owner.
    graphic.subTracks = {parameter};
    PackSequenceKey image;
    image.index = 3;
    graphic.keyframes = {{0, 30, false, true, {image}}};
    PackSequence sequence;
    sequence.name = "seq_all";
    sequence.loopMode = 1;
    sequence.length = 30;
    sequence.messages = {{5, 0, false, false, {message}}};
    sequence.tracks = {graphic};
    sequence.eventFunctions = {{3, "scr_step"}};
    sequence.moments = {{9, 0, false, false, {moment}}};
    PackSequence sprite;
    sprite.tracks = {graphic};
    DataFileWriter file;
    // The second sequence has nothing but defaults. The sprite's sequence is passed by address, so
    // it has to stay alive during the call, which a local of this function does.
    Pack_WriteSequences(file, {sequence, PackSequence{}}, {&sprite});
    return file.Finish();
}

std::vector<uint8_t> DebugImage()
{
    PackDebugInfo input;
    input.recordIndices = {1, 0, 5};
    // Three different states: a table with entries, no table, and a table that is present but
    // empty. Treating the last two alike, or giving up the slot of the missing one, would change
    // the bytes.
    input.lineTables = {std::vector<uint32_t>{3, 4, 5}, std::nullopt, std::vector<uint32_t>{}};
    input.sourceRecords = {12, 0, 40};
    input.instanceWords = {100001, 100002};
    DataFileWriter file;
    Pack_WriteDebugInfo(file, input);
    return file.Finish();
}

// A whole game from its description, as the pack command builds it.
std::vector<uint8_t> GameImage(const std::string& description)
{
    // Each index equals the entry's position. The descriptions below refer to these entries by
    // name, so renaming one makes GameDescription_ResolveCode refuse them, and adding one changes
    // the images of the whole games even where no description uses it.
    const std::vector<CodeManifestEntry> manifest = {
        {0, CODE_KIND_SCRIPT, "twl_Script_a", false},
        {1, CODE_KIND_SCRIPT, "twl_Script_B", true},
        {2, CODE_KIND_OBJECT_EVENT, "twl_Object_obj_probe_Create_0", false},
        {3, CODE_KIND_GLOBAL_SCRIPT, "twl_GlobalScript_g", false},
        {4, CODE_KIND_OBJECT_EVENT, "twl_Object_obj_probe_Step_0", false},
    };
    PackGame game;
    std::string error;
    // The code names are resolved only after the parse has succeeded, so the error reported is
    // that of the step that failed.
    if (!GameDescription_Parse(description, &game, &error) || !GameDescription_ResolveCode(&game, manifest, &error)) {
        // ASSERT macros need a function returning void, so the failure is recorded here and an
        // empty image returned. The size and digest checks of the caller then fail as well; this
        // message is the one that gives the cause.
        ADD_FAILURE() << error;
        return {};
    }
    return Pack_Build(game, manifest);
}

// The descriptions of the runner's fixture games, and one that sets every key.
constexpr const char* kWindowGame = R"({
  "name": "window_game", "displayName": "Window Game", "majorVersion": 2, "gameSpeed": 60,
  "window": {"width": 640, "height": 360}
})";
// The one placed instance has the id 100001 and no counter is given, so the packer works the
// counter out, which the other two games do not exercise: the window game places nothing and the
// last one gives its own.
constexpr const char* kBuiltinGroups = R"({
  "name": "builtin_groups", "displayName": "Built-in Groups", "majorVersion": 2,
  "objects": [{"name": "obj_probe", "events": [{"type": 0, "code": "twl_Object_obj_probe_Create_0"}]}],
  "rooms": [{"name": "rm_first", "instances": [{"x": 0, "y": 0, "objectIndex": 0, "id": 100001}]},
            {"name": "rm_second"}]
})";
// JSON has no hexadecimal numbers, so colours stand in decimal: 4278190335 is 0xFF0000FF and 65280
// is 0xFF00. The given lastInstanceId, 100500, has to stay at or above the placed id 100001, or
// Pack_Build would throw. Absent entries follow or separate present ones in the lists of objects
// and rooms.
constexpr const char* kEveryKey = R"({
  "name": "every", "displayName": "Every Key", "config": "Release", "gameId": 9, "majorVersion": 2,
  "debugDisabled": false, "lastInstanceId": 100500, "lastTileId": 10000020, "buildValue": 12345,
  "gameSpeed": 50,
  "window": {"width": 320, "height": 240, "fullscreen": true, "keepAspectRatio": true, "showCursor": true,
             "resizable": true, "borderless": true, "splash": true, "noDllCalls": true,
             "roamingSaveArea": true, "flags": 256},
  "options": {"fullscreen": true, "audioGroups": true, "showCursor": false, "altEnterFullscreen": false,
              "freezeWhenInactive": true, "errorsFatal": true, "collisionCompatibility": true,
              "fileSandboxOff": true, "copyOnWriteArrays": true, "windowColour": 255, "sleepMargin": 3,
              "drawColour": 65280, "version": {"major": 1, "minor": 2}, "constants": {"k": "v"}},
  "features": ["f1", "f2"], "functions": ["@@This@@", "show_debug_message"], "variables": ["x", "lives"],
  "objects": [{"name": "obj_probe", "sprite": 2, "visible": false, "managed": true, "solid": true, "depth": -5,
               "persistent": true, "parent": -1, "mask": 1, "usesPhysics": true, "sensor": true, "shape": 1,
               "density": 0.25, "restitution": 0.5, "group": 2, "linearDamping": 0.75, "angularDamping": 0.125,
               "friction": 0.625, "awake": false, "kinematic": true, "points": [[1, 2], [3, 4]],
               "events": [{"type": 0, "code": "twl_Object_obj_probe_Create_0"},
                          {"type": 3, "subtype": 2, "code": "twl_Object_obj_probe_Step_0"}, {"type": 8}]},
              {"name": "obj_child", "parent": 0}, {"present": false}],
  "rooms": [{"name": "rm_a", "caption": "A", "width": 300, "height": 200, "speed": 40, "persistent": true,
             "backgroundColour": 4096, "showBackgroundColour": false, "creationCode": "twl_Script_a",
             "viewsEnabled": true, "clearWindowBeforeViews": true, "clearDisplayBuffer": false,
             "physicsWorld": true, "gravityX": 1, "gravityY": 2, "pixelsToMetres": 0.5,
             "backgrounds": [{"visible": true, "foreground": true, "index": 3, "x": 1, "y": 2,
                              "tileHorizontally": false, "tileVertically": false, "hspeed": 3, "vspeed": 4,
                              "stretch": true}],
             "views": [{"visible": true, "viewX": 1, "viewY": 2, "viewWidth": 3, "viewHeight": 4, "portX": 5,
                        "portY": 6, "portWidth": 7, "portHeight": 8, "hborder": 9, "vborder": 10, "hspeed": 11,
                        "vspeed": 12, "objectToFollow": 0}],
             "instances": [{"x": 1, "y": 2, "objectIndex": 0, "id": 100001, "creationCode": "twl_Script_a",
                            "xscale": 2, "yscale": 3, "imageSpeed": 0.5, "imageIndex": 4, "colour": 4278190335,
                            "rotation": 90, "preCreateCode": "twl_Script_B"}],
             "tiles": [{"x": 1, "y": 2, "background": 3, "sourceLeft": 4, "sourceTop": 5, "width": 6, "height": 7,
                        "depth": 8, "id": 9, "xscale": 1.5, "yscale": 2.5, "colour": 16777215}]},
            {"present": false}, {"name": "rm_c"}]
})";

struct Case {
    const char* name;
    // Called inside the loop, not while the table is set up, so a failure recorded while building,
    // as in GameImage, is reported under the name of its row.
    std::function<std::vector<uint8_t>()> build;
    // Says more than the digest when something moves: a new size means that fields or entries came
    // or went, while the same size with another digest means that values or their order changed.
    size_t size;
    uint64_t digest;
};

TEST(PackedBytes, EveryWriterKeepsItsBytes)
{
    // Formats before 14 carry the room order after their last field (16 bytes for three rooms).
    const Case cases[] = {
        {"GEN8 format 7", [] { return GeneralImage(7, 2, true); }, 118, 0xE20AC6024EA99E7Cull},
        {"GEN8 format 8", [] { return GeneralImage(8, 2, true); }, 174, 0x6F4DA3E1166D1D2Bull},
        {"GEN8 format 9", [] { return GeneralImage(9, 2, false); }, 158, 0xDFC7504AC52C26E3ull},
        {"GEN8 format 10", [] { return GeneralImage(10, 2, true); }, 192, 0x0681B7E3959E9954ull},
        {"GEN8 format 11", [] { return GeneralImage(11, 2, true); }, 200, 0x7B92F7806DCC9037ull},
        {"GEN8 format 12", [] { return GeneralImage(12, 2, true); }, 208, 0x966343FB467B82C2ull},
        {"GEN8 format 13", [] { return GeneralImage(13, 2, true); }, 212, 0xF1F274B0F48FF9FDull},
        {"GEN8 format 14, major 1", [] { return GeneralImage(14, 1, true); }, 260, 0xF5539924D4693B64ull},
        {"GEN8 format 14", [] { return GeneralImage(14, 2, false); }, 230, 0xE229E270439E91ADull},
        {"GEN8 format 15", [] { return GeneralImage(15, 2, true); }, 260, 0xBB21AE42BCA990B8ull},
        {"OPTN current layout", [] { return OptionsImage(false); }, 311, 0x4C1E01DF36617547ull},
        {"OPTN older layout", [] { return OptionsImage(true); }, 395, 0x8DB3AC4850EFC837ull},
        {"code chunks, new format", [] { return CodeImage(true); }, 366, 0x225D55E65622BDBCull},
        {"code chunks, older format", [] { return CodeImage(false); }, 330, 0x9B2066B9E999C9CAull},
        {"CODE entry names", CodeEntriesImage, 152, 0x723406093C900644ull},
        {"OBJT version 5", [] { return ObjectImage(5); }, 619, 0xC70E1851D0C4FFF6ull},
        {"OBJT version 8", [] { return ObjectImage(8); }, 707, 0xD6713C40B15993ABull},
        {"OBJT version 15", [] { return ObjectImage(15); }, 731, 0xACE4F8E746A19A48ull},
        {"ROOM", RoomImage, 2894, 0xF135EEBC8958AE5Dull},
        {"TMLN", TimelineImage, 210, 0xB607309C9A48514Full},
        {"SEQN", SequenceImage, 950, 0x0E31B535C94E0C8Cull},
        {"debug side file", DebugImage, 112, 0x7F9863F48349A788ull},
        // Whole games at the packer's format version (17: fonts with ascender fields), with the
        // names of the code entries they were packed against (CODE) and, unless game.json says
        // otherwise, sound on.
        {"game window_game", [] { return GameImage(kWindowGame); }, 631, 0x74FAE2FB16377378ull},
        // Its description gives no lastInstanceId: the counter is its placed instance's id, 100001.
        {"game builtin_groups", [] { return GameImage(kBuiltinGroups); }, 2944, 0x170BA55F2AEF749Aull},
        {"game with every key", [] { return GameImage(kEveryKey); }, 2939, 0xCFFD4138AA727636ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> image = c.build();
        // Not an ASSERT, so that the digest is compared and printed too, and the remaining rows
        // still run.
        EXPECT_EQ(image.size(), c.size);
        // The message gives the actual digest in hexadecimal, the notation of the table. It drops
        // leading zeros: a value written there as 0x0681B7E3959E9954 is printed as
        // 0x681b7e3959e9954.
        EXPECT_EQ(Digest(image), c.digest) << std::hex << "0x" << Digest(image);
    }
}

} // namespace
