// What the packer says when game.json names something that is not there: each refusal quotes the
// name or index it could not find and the key that named it, and what packs without it would
// have drawn, played or called nothing at run time.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "ExtensionWriter.h"
#include "GameDescription.h"

namespace {

// The code manifest the cases resolve against: a script, an object's event and a room's code.
const std::vector<CodeManifestEntry> kManifest = {
    {0, CODE_KIND_SCRIPT, "twl_Script_scr_step", false},
    {1, CODE_KIND_OBJECT_EVENT, "twl_Object_obj_a_Create_0", false},
    {2, CODE_KIND_SCRIPT, "twl_Script_ext_setup", false},
};

// A sequence of one graphic track: a keyframe of no sprite, then one of the key given.
std::string GraphicSequence(const std::string& key)
{
    // The keyframe under test is the second, at frame 30, so a refusal must point to
    // keyframes[1].channels[0]. The first one has index -1, which means no sprite and must pass;
    // if it were refused, the message would name keyframes[0] and the comparison would fail.
    return R"({"name": "seq_fly", "tracks": [{"model": "GMGraphicTrack", "name": "ship", "keyframes": [
               {"frame": 0, "channels": [{"index": -1}]}, {"frame": 30, "channels": [)" +
           key + "]}]}]}";
}

struct Case {
    const char* what;
    std::string description; // game.json
    // Compared for equality, not searched for a fragment, so a change of wording in the packer has
    // to be repeated here.
    std::string message;     // the whole error
};

// Read, then resolved against the manifest: the first that refuses gives the message.
std::string Refusal(const std::string& description)
{
    // Works on the text alone and never builds an image. No folder is involved either, which is
    // why descriptions can name files such as ship.png that do not exist; refusals that depend on
    // files are tested with the fixture further down.
    PackGame game;
    std::string error;
    if (!GameDescription_Parse(description, &game, &error)) return error;
    if (!GameDescription_ResolveCode(&game, kManifest, &error)) return error;
    // Cannot be mistaken for an error text. In a table of refusals it makes a wrongly accepted
    // description visible as a mismatch, and WhatExistsStillPacks expects exactly this.
    return "(packed)";
}

// Goes on after a mismatch, so one run shows all the messages that changed. The description is
// printed along with it, since the case's title alone does not show the JSON.
void ExpectRefusals(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Refusal(c.description), c.message) << c.description;
    }
}

// A single sprite, so the only index it makes valid is 0 when it stands alone in the list. Behind
// a null it moves to 1, and 0 becomes the empty slot.
const char* const kShip = R"({"name": "spr_ship", "frames": ["ship.png"]})";

// A message has the path of the key, what the index failed to find, how long the list is, and
// where the key sits in words. Whatever has no name is described another way: a sequence by its
// index ("sequence 1"), a track by its model. Frames are printed as given, 12.5 or 30. The model
// of the track decides which list an index is looked up in: sprites, sounds, objects or curves.
TEST(PackerMessages, AKeyframeNamingNothingIsRefusedWithItsSequenceTrackAndKeyframe)
{
    // Used by the first case alone; the second needs an empty slot in front and writes its own
    // list. With one entry here, the index 5 gives "which has 1".
    const std::string sprites = std::string(R"("sprites": [)") + kShip + "]";
    ExpectRefusals({
        {"a sprite past the list",
         R"({"name": "g", )" + sprites + R"(, "sequences": [)" + GraphicSequence(R"({"index": 5})") + "]}",
         "sequences[0].tracks[0].keyframes[1].channels[0].index: 5 names no sprite of \"sprites\", which has 1 "
         "(sequence \"seq_fly\", track \"ship\", the keyframe at frame 30)"},
        {"an empty slot",
         R"({"name": "g", "sprites": [null, )" + std::string(kShip) + R"(], "sequences": [)" +
             GraphicSequence(R"({"index": 0})") + "]}",
         "sequences[0].tracks[0].keyframes[1].channels[0].index: 0 names an empty slot of \"sprites\" "
         "(sequence \"seq_fly\", track \"ship\", the keyframe at frame 30)"},
        {"a sound of an unnamed track inside another, in an unnamed sequence",
         R"({"name": "g", "sequences": [{}, {"tracks": [{"model": "GMGroupTrack", "name": "outer", "tracks": [
             {"model": "GMAudioTrack", "keyframes": [{"frame": 12.5, "channels": [{"index": 2}]}]}]}]}]})",
         "sequences[1].tracks[0].tracks[0].keyframes[0].channels[0].index: 2 names no sound of \"sounds\", which has "
         "0 (sequence 1, a track of model \"GMAudioTrack\", the keyframe at frame 12.5)"},
        {"an object of an instance track", R"({"name": "g", "objects": [{"name": "obj_a"}], "sequences": [
             {"name": "s", "tracks": [{"model": "GMInstanceTrack", "name": "who",
                                       "keyframes": [{"channels": [{"index": 1}]}]}]}]})",
         "sequences[0].tracks[0].keyframes[0].channels[0].index: 1 names no object of \"objects\", which has 1 "
         "(sequence \"s\", track \"who\", the keyframe at frame 0)"},
        {"a curve of a real key that embeds none", R"({"name": "g", "sequences": [{"name": "s", "tracks": [
             {"model": "GMRealTrack", "name": "turn", "keyframes": [{"channels": [{"value": 1, "index": 0}]}]}]}]})",
         "sequences[0].tracks[0].keyframes[0].channels[0].index: 0 names no curve of \"animCurves\", which has 0 "
         "(sequence \"s\", track \"turn\", the keyframe at frame 0)"},
        {"a sprite's own sequence", R"({"name": "g", "sprites": [{"name": "spr_anim", "frames": ["a.png"],
             "sequence": {"tracks": [{"model": "GMGraphicTrack", "name": "frames",
                                      "keyframes": [{"channels": [{"index": 4}]}]}]}}]})",
         "sprites[0].sequence.tracks[0].keyframes[0].channels[0].index: 4 names no sprite of \"sprites\", which has "
         "1 (the sequence of the sprite \"spr_anim\", track \"frames\", the keyframe at frame 0)"},
        {"a sequence element of a layer", R"({"name": "g", "sequences": [{"name": "s"}], "rooms": [{"name": "rm",
             "layers": [{"name": "Assets", "type": "assets", "sequences": [{"sequence": 1}]}]}]})",
         "rooms[0].layers[0].sequences[0].sequence: 1 names no sequence of \"sequences\", which has 1 (the room "
         "\"rm\")"},
        {"a room's own list", R"({"name": "g", "rooms": [{"name": "rm", "sequences": [-1, 0]}]})",
         "rooms[0].sequences[1]: 0 names no sequence of \"sequences\", which has 0 (the room \"rm\")"},
        {"an event the sequence has no member for", R"({"name": "g", "sequences": [{"events": [
             {"event": 9, "function": "twl_Script_scr_step"}]}]})",
         "sequences[0].events[0].event: 9 is out of range (0 to 6)"},
    });
}

// Two refusals: no points at all, and a number of points that does not suit the shape. A circle
// takes two, so a lone centre is refused. The points [[0, 0], [6, 0]] in WhatExistsStillPacks are
// the accepted form, a circle of radius 6. The first object of the second case is empty, so the
// path has to say objects[1].
TEST(PackerMessages, AnObjectThatUsesPhysicsSaysWhatItsShapeNeeds)
{
    ExpectRefusals({
        {"no points", R"({"name": "g", "objects": [{"name": "obj_box", "usesPhysics": true, "shape": 1}]})",
         "objects[0].points: is required: the object \"obj_box\" uses physics (\"usesPhysics\": true), and without "
         "its shape's points its instances get no body; give a circle's (\"shape\": 0) centre and a point whose x "
         "is its radius, or a box's or polygon's (\"shape\": 1 or 2) three to eight corners"},
        {"a circle of one point", R"({"name": "g", "objects": [{}, {"name": "obj_ball", "usesPhysics": true,
             "shape": 0, "points": [[0, 0]]}]})",
         "objects[1].points: the object \"obj_ball\" is a circle (\"shape\": 0), whose points are its centre and a "
         "point whose x is its radius: it gives 1 point"},
    });
}

// A function the sequence calls by name: one the runner would not find leaves the sequence's
// member -1, and calling it would raise "attempting to call invalid function with script index -1".
TEST(PackerMessages, AFunctionNameThePackerCannotResolveIsRefused)
{
    // The common end of the refusals for functions that a sequence names. The cases for
    // extensions, rooms and object events do not use it, because those names are looked up
    // elsewhere and have messages of their own.
    const std::string unknown =
        " names no script of the code manifest and no extension function, and no built-in listed in \"functions\"";
    // The hint about the entry's name appears when the manifest has the given name behind
    // "twl_Script_": "scr_step" gets it, the misspelt "scr_stpe" does not. The built-in
    // show_debug_message is refused here because this description has no "functions" list;
    // WhatExistsStillPacks lists it and passes. A file's final function may be one of the
    // extension or a script of the manifest, so that message mentions both.
    ExpectRefusals({
        {"a misspelt event function", R"({"name": "g", "sequences": [{"events": [
             {"event": 3, "function": "scr_stpe"}]}]})",
         "sequences[0].events[0].function: \"scr_stpe\"" + unknown},
        {"a script by its short name", R"({"name": "g", "sequences": [{"events": [
             {"event": 3, "function": "scr_step"}]}]})",
         "sequences[0].events[0].function: \"scr_step\"" + unknown +
             " (the script's entry is \"twl_Script_scr_step\")"},
        {"a moment", R"({"name": "g", "sequences": [{}, {"moments": [{"frame": 4, "channels": [
             {"count": 1, "text": "twl_Script_scr_gone"}]}]}]})",
         "sequences[1].moments[0].channels[0].text: \"twl_Script_scr_gone\"" + unknown},
        {"a moment of a sprite's sequence", R"({"name": "g", "sprites": [{"name": "spr_a", "frames": ["a.png"],
             "sequence": {"moments": [{"channels": [{"text": "show_debug_message"}]}]}}]})",
         "sprites[0].sequence.moments[0].channels[0].text: \"show_debug_message\"" + unknown},
        {"an extension file's initialisation", R"({"name": "g", "extensions": [{"name": "ext", "files": [
             {"name": "a.so", "functions": [{"name": "ext_add", "id": 0}]},
             {"name": "b.so", "final": "ext_shutdown"}]}]})",
         "extensions[0].files[1].final: \"ext_shutdown\" names no function of the extension \"ext\" and no script "
         "of the code manifest (\"twl_Script_ext_shutdown\")"},
        {"a room's creation code", R"({"name": "g", "rooms": [{"creationCode": "twl_Script_gone"}]})",
         "rooms[0].creationCode: the code manifest has no entry \"twl_Script_gone\""},
        {"an object's event", R"({"name": "g", "objects": [{"name": "obj_a", "events": [
             {"type": 0, "code": "twl_Object_obj_a_Crate_0"}]}]})",
         "objects[0].events[0].code: the code manifest has no entry \"twl_Object_obj_a_Crate_0\""},
    });
}

// Covers names and indices outside sequences. Ranges follow from the length of the list: with two
// objects a parent may be -1 to 1, and with none the range shrinks to -1 to -1. Names must match
// in full, so "Thing" does not find the layer "Things", and a layer that is found must also have
// the right type.
TEST(PackerMessages, ANameThatFindsNothingIsQuotedWithTheKeyThatNamedIt)
{
    // Some descriptions run over several source lines. The raw strings keep those breaks and the
    // indentation, which is harmless because they fall between JSON tokens; a break inside a
    // quoted name would become part of it. The texture group cases differ in their list: an entry
    // that names no group belongs to "default", which a given list must then contain, while
    // without a list "default" is the one group there is.
    ExpectRefusals({
        {"an object's sprite", R"({"name": "g", "objects": [{"name": "obj_a", "sprite": "spr_c"}]})",
         "objects[0].sprite: \"spr_c\" names no sprite of \"sprites\""},
        {"a layer's tile set", R"({"name": "g", "rooms": [{"layers": [{"name": "T", "type": "tilemap",
             "tilemap": {"tileset": "ts_grass"}}]}]})",
         "rooms[0].layers[0].tilemap.tileset: \"ts_grass\" names no tile set of \"tilesets\""},
        {"a collision event's object", R"({"name": "g", "objects": [{"name": "obj_a", "events": [
             {"type": 4, "object": "obj_rock"}]}]})",
         "objects[0].events[0].object: \"obj_rock\" names no object of \"objects\""},
        {"an instance's layer", R"({"name": "g", "objects": [{}], "rooms": [{"name": "rm", "layers": [
             {"name": "Things", "type": "instances"}], "instances": [{"objectIndex": 0, "id": 100001,
             "layer": "Thing"}]}]})",
         "rooms[0].instances[0].layer: \"Thing\" names no layer of the room \"rm\""},
        {"an instance's layer of another type", R"({"name": "g", "objects": [{}], "rooms": [{"layers": [
             {"name": "Ground", "type": "tilemap"}], "instances": [{"objectIndex": 0, "id": 100001,
             "layer": "Ground"}]}]})",
         "rooms[0].instances[0].layer: the layer \"Ground\" of the room is of type \"tilemap\", not \"instances\""},
        {"a sound's group", R"({"name": "g", "sounds": [{"name": "a", "file": "a.wav", "group": 2}]})",
         "sounds[0].group: 2 names no group of audioGroupNames (the groups are 0 to 0)"},
        {"a texture group taken twice", R"({"name": "g", "textureGroups": [{"name": "ui"}, {"name": "ui"}]})",
         "textureGroups[1].name: \"ui\" is taken twice (textureGroups[0] has it)"},
        {"a sprite's texture group", R"({"name": "g", "textureGroups": [{"name": "ui"}, {"name": "world"}],
             "sprites": [{"name": "spr_a", "frames": ["a.png"], "textureGroup": "hud"}]})",
         "sprites[0].textureGroup: \"hud\" names no texture group of \"textureGroups\" (the sprite \"spr_a\"; the "
         "groups are \"ui\", \"world\")"},
        {"the default group a list leaves out", R"({"name": "g", "textureGroups": [{"name": "ui"}],
             "tilesets": [{"name": "ts", "image": "t.png"}]})",
         "tilesets[0].textureGroup: \"default\" names no texture group of \"textureGroups\" (the tile set \"ts\"; "
         "the groups are \"ui\"; \"default\" is the group of an entry that names none)"},
        {"an image's group without a list", R"({"name": "g", "embeddedImages": [{"name": "lost",
             "file": "l.png", "textureGroup": "nowhere"}]})",
         "embeddedImages[0].textureGroup: \"nowhere\" names no texture group of \"textureGroups\" (the image "
         "\"lost\"; without \"textureGroups\" the one group is \"default\")"},
        {"a parent past the objects", R"({"name": "g", "objects": [{}, {"parent": 2}]})",
         "objects[1].parent: 2 is out of range (-1 to 1)"},
        {"an instance's object", R"({"name": "g", "rooms": [{"instances": [{"objectIndex": 3, "id": 100001}]}]})",
         "rooms[0].instances[0].objectIndex: 3 is out of range (-1 to -1)"},
        {"a layer type", R"({"name": "g", "rooms": [{"layers": [{"type": "tiles"}]}]})",
         "rooms[0].layers[0].type: \"tiles\" is not a layer type (\"background\", \"instances\", \"assets\", "
         "\"tilemap\", \"none\", \"effect\")"},
        {"a track model", R"({"name": "g", "sequences": [{"tracks": [{"model": "GMSpriteTrack"}]}]})",
         "sequences[0].tracks[0].model: \"GMSpriteTrack\" is not a track model"},
        {"a curve's type", R"({"name": "g", "animCurves": [{"name": "c", "channels": [{"type": "cubic"}]}]})",
         "animCurves[0].channels[0].type: \"cubic\" is none of \"linear\", \"smooth\" and \"bezier\""},
        {"a page format", R"({"name": "g", "textureGroups": [{"name": "g", "pageFormat": "bmp"}]})",
         "textureGroups[0].pageFormat: \"bmp\" is none of \"fioq\", \"2zoq\", \"png\" and \"raw\""},
        {"a kind by name", R"({"name": "g", "paths": [{"name": "p", "kind": "curved"}]})",
         "paths[0].kind: must be a number or one of \"straight\", \"smooth\", not \"curved\""},
    });
}

// What the checks must not refuse: -1 for none, every reference that exists, a text key's font
// the game lacks (drawn in the runner's own), a built-in the description lists, an extension's
// own function and a manifest script by its entry's name.
TEST(PackerMessages, WhatExistsStillPacks)
{
    // Several references here would be refused if a check were too strict. The frames track's 40
    // is not an index into a list, the real key's 7 is ignored because the key embeds a curve, and
    // the text key's 0 names a font in a game without fonts. The sequence track names its own
    // sequence, 0. An absent object may use physics without points, and a moment without text
    // calls nothing. The name "ext_setup" is found through the manifest's "twl_Script_ext_setup",
    // "ext_stop" among the extension's functions.
    const std::string description = R"({"name": "g", "functions": ["show_debug_message"],
        "objects": [{"name": "obj_a", "usesPhysics": true, "shape": 0, "points": [[0, 0], [6, 0]],
                     "events": [{"type": 0, "code": "twl_Object_obj_a_Create_0"}]},
                    {"name": "obj_b", "usesPhysics": false}, {"present": false, "usesPhysics": true}],
        "sounds": [{"name": "snd", "file": "a.wav"}],
        "sprites": [{"name": "spr_ship", "frames": ["ship.png"], "sequence": {"moments": [
            {"channels": [{"count": 0}]}]}}],
        "animCurves": [{"name": "c"}],
        "extensions": [{"name": "ext", "files": [{"name": "a.so", "init": "ext_setup", "final": "ext_stop",
                                                  "functions": [{"name": "ext_stop", "id": 0}]}]}],
        "sequences": [{"name": "seq_fly",
            "events": [{"event": 3, "function": "twl_Script_scr_step"}, {"event": 0, "function": "ext_stop"},
                       {"event": 6, "function": "show_debug_message"}],
            "moments": [{"channels": [{"count": 1, "text": "twl_Script_scr_step"}]}],
            "tracks": [{"model": "GMGraphicTrack", "keyframes": [{"channels": [{"index": 0}, {"index": -1}]}]},
                       {"model": "GMAudioTrack", "keyframes": [{"channels": [{"index": 0}]}]},
                       {"model": "GMInstanceTrack", "keyframes": [{"channels": [{"index": 1}]}]},
                       {"model": "GMSequenceTrack", "keyframes": [{"channels": [{"index": 0}]}]},
                       {"model": "GMSpriteFramesTrack", "keyframes": [{"channels": [{"index": 40}]}]},
                       {"model": "GMRealTrack", "keyframes": [{"channels": [{"index": 0}, {"index": 7,
                           "curve": {"channels": []}}]}]},
                       {"model": "GMTextTrack", "keyframes": [{"channels": [{"text": "hi", "index": 0}]}]}]}],
        "rooms": [{"name": "rm", "sequences": [0, -1],
                   "layers": [{"name": "Assets", "type": "assets", "sequences": [{"sequence": 0}, {}]}]}]})";
    // On failure the left side is the packer's message, which tells which of the many references
    // was refused.
    EXPECT_EQ(Refusal(description), "(packed)");
}

// The refusals that need the game's folder: a file it does not hold is quoted with its key.
class PackerFolderMessages : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep the folders apart when several test processes
        // run at the same time, so one test cannot delete or fill the folder of another.
        m_folder = std::filesystem::path(testing::TempDir()) /
                   ("pack_messages_" + std::to_string(getpid()) + "_" +
                    testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was cut short may have left a folder of the same name. The tests depend on
        // files being missing, so leftovers could turn an expected refusal into a success.
        // Removing a folder that does not exist is not an error.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    // Runs after a failed test as well, so failures leave no folders behind.
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // Hides the free function of the same name inside the tests of this fixture. Unlike that one
    // it goes through a file, since the folder in which the game's files are looked for comes from
    // the path of game.json, and it resolves no code names.
    std::string Refusal(const std::string& description) const
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is loaded. Opening it also empties the file, so each case replaces the
        // description of the one before.
        std::ofstream(m_folder / "game.json") << description;
        PackGame game;
        std::string error;
        if (!GameDescription_Load((m_folder / "game.json").string(), &game, &error)) return error;
        return "(packed)";
    }

    // Empty at the start of a test; what the tests put there is game.json and nothing it refers
    // to.
    std::filesystem::path m_folder;
};

TEST_F(PackerFolderMessages, AFileTheFolderLacksIsQuotedWithItsKey)
{
    // Frames and sounds are quoted with their full path, so those expected messages need the
    // folder of this run. The vector sprite, the shader, the effect and the listing are quoted as
    // the description spells them.
    const std::string folder = m_folder.string();
    // The name in parentheses is that of the entry, added to the path of the key. In the shader
    // case both stages are missing and the vertex stage is the one reported.
    const Case cases[] = {
        {"a sprite's frame", R"({"name": "g", "sprites": [{"name": "spr_a", "frames": ["gone.png"]}]})",
         "sprites[0] (spr_a): cannot read \"" + folder + "/gone.png\""},
        {"a vector sprite", R"({"name": "g", "sprites": [{"name": "spr_v", "vector": "v.bin"}]})",
         "sprites[0].vector (spr_v): cannot read \"v.bin\""},
        {"a shader stage", R"({"name": "g", "shaders": [{"name": "sh", "vertex": "sh.vsh", "fragment": "sh.fsh"}]})",
         "shaders[0].vertex (sh): cannot read \"sh.vsh\""},
        {"an effect", R"({"name": "g", "effects": [{"name": "blur", "file": "blur.json"}]})",
         "effects[0] (blur): cannot read \"blur.json\""},
        {"a listing", R"({"name": "g", "bytecode": ["game.code"]})",
         "bytecode[0]: cannot read the listing \"game.code\""},
        {"a sound", R"({"name": "g", "sounds": [{"name": "snd", "file": "gone.wav"}]})",
         "sounds[0].file: cannot read \"" + folder + "/gone.wav\""},
    };
    // ExpectRefusals cannot be used for these cases: it calls the free Refusal, which reads no
    // files and would accept the descriptions. Here the name means the fixture's own function.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Refusal(c.description), c.message);
    }
}

TEST_F(PackerFolderMessages, AMissingExtensionLibraryIsNamedWithItsKeyAndExtension)
{
    PackExtension extension;
    extension.name = "native";
    // Neither file is in the folder, but the refusal must name files[1]. The first entry has kind
    // 2 and is passed over; the second, of kind 1, is a library that has to be copied.
    extension.files = {{"code.twl", "", "", 2, {}}, {"native.dll", "", "", 1, {}}};
    std::string error;
    // The folder serves as both source and destination, which does not matter here because the
    // library is not found and there is nothing to copy.
    EXPECT_FALSE(Pack_CopyExtensionLibraries(m_folder.string(), {extension}, m_folder.string(), &error));
    // A search backwards from position 0 can match only at the start, so this checks how the
    // message begins. The names that were tried follow after the open quote, and their number and
    // order are left open here.
    EXPECT_EQ(error.rfind("extensions[0].files[1].name (the extension \"native\"): the library \"native.dll\" is not "
                          "in " +
                              m_folder.string() + " under any of its names (\"",
                          0),
              0u)
        << error;
    // One of those names is checked on its own: "native.dll" is also looked for as "libnative.so",
    // with the extension replaced and "lib" put in front.
    EXPECT_NE(error.find("\"libnative.so\""), std::string::npos) << error;
}

} // namespace
