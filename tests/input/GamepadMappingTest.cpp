// Mapping text: the single-string and block parses, their refusals and messages, the text form,
// the database's lookup and the order of its start-up sources.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "../lib/FileTestSupport.h"
#include "core/Console.h"
#include "input/GamepadMapping.h"
#include "input/GamepadMappingDatabase.h"

namespace {

// The fields stand in another order than ToString writes them (x before a, each trigger after its
// shoulder), so the text-form test shows that the output order does not come from the input.
const char kAcme[] =
    "8f0e1200000000000000504944564944,Acme,platform:Windows,x:b2,a:b0,b:b1,y:b3,back:b8,start:b9,dpleft:h0.8,"
    "dpdown:h0.4,dpright:h0.2,dpup:h0.1,leftshoulder:b4,lefttrigger:b5,rightshoulder:b6,righttrigger:b7,"
    "leftstick:b10,rightstick:b11,leftx:a0,lefty:a1,rightx:a3,righty:a2,";

// The mapping list is global, so it is emptied on both sides of each test. Parser messages go to
// g_DebugConsole, which is redirected into m_debug for the life of the fixture, so a test can
// compare the exact text.
class GamepadMappings : public testing::Test {
protected:
    void SetUp() override { Gamepad_ClearMappings(); }
    void TearDown() override { Gamepad_ClearMappings(); }

    TErrStreamConsole m_debug;
    // Must stay below m_debug: members are destroyed in reverse order, so the redirect ends before
    // the console it points to is gone.
    ConsoleRedirect m_redirect{g_DebugConsole, &m_debug};
};

TEST_F(GamepadMappings, SingleStrings)
{
    auto m = Gamepad_ParseMapping("0000,pad,a:b1,b:b0");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->guid, "0000");
    EXPECT_EQ(m->name, "pad");
    EXPECT_EQ(m->elements[kPadA].kind, GamepadElementKind::Button);
    EXPECT_EQ(m->elements[kPadA].index, 1);
    EXPECT_EQ(m->elements[kPadB].index, 0);
    // A GUID and a name with nothing after them are no mapping. This parse returns null without a
    // message; the block parse is the one that reports a refused line.
    EXPECT_EQ(Gamepad_ParseMapping("0000,pad"), nullptr);
    EXPECT_EQ(Gamepad_ParseMapping(""), nullptr);
    EXPECT_EQ(m_debug.GetText(), "");

    // A sign before the axis and a tilde after it are accepted and dropped, and field names match
    // in any case. All three texts give plain axis 2.
    for (const char* text : {"0,p,lefttrigger:+a2", "0,p,lefttrigger:a2~", "0,p,LeftTrigger:-a2,"}) {
        auto t = Gamepad_ParseMapping(text);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->elements[kPadLeftTrigger].kind, GamepadElementKind::Axis) << text;
        EXPECT_EQ(t->elements[kPadLeftTrigger].index, 2) << text;
    }
    // A platform name that is not recognised gives Windows, an empty value leaves its element
    // unset without a message, and an unknown field is passed over. h1.2 means hat 1 with mask 2.
    auto p = Gamepad_ParseMapping("0,p,platform:iOS,a:b0,guide:,unknown:b3,dpup:h1.2");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->platform, kMappingPlatformWindows);
    EXPECT_EQ(p->elements[kPadGuide].kind, GamepadElementKind::None);
    EXPECT_EQ(p->elements[kPadDpUp].index, 1);
    EXPECT_EQ(p->elements[kPadDpUp].hatMask, 2);
    EXPECT_EQ(Gamepad_ParseMapping("0,p,platform:Linux")->platform, kMappingPlatformLinux);
    // The first field without a colon ends the parse.
    EXPECT_EQ(Gamepad_ParseMapping("0,p,a:b1,stop,b:b2")->elements[kPadB].kind, GamepadElementKind::None);
}

TEST_F(GamepadMappings, BadValuesAreReportedAndLeaveTheElement)
{
    // A bad value costs only its own field. a:q3 leaves the 4 that a:b4 set, and dpup and back are
    // still read after failures. h0 has no mask part, h0. has no digits in it, b has no index, and
    // 99999999999 does not fit in 32 bits.
    auto m = Gamepad_ParseMapping("0,p,a:b4,a:q3,b:h0,x:h0.,y:b99999999999,dpup:h0.4,start:b,back:b7");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->elements[kPadA].index, 4);
    EXPECT_EQ(m->elements[kPadB].kind, GamepadElementKind::None);
    EXPECT_EQ(m->elements[kPadX].kind, GamepadElementKind::None);
    EXPECT_EQ(m->elements[kPadY].kind, GamepadElementKind::None);
    EXPECT_EQ(m->elements[kPadStart].kind, GamepadElementKind::None);
    EXPECT_EQ(m->elements[kPadDpUp].hatMask, 4);
    EXPECT_EQ(m->elements[kPadBack].index, 7);
    // One message for each bad value, in the order of the text.
    EXPECT_EQ(m_debug.GetText(), "Unable to parse gamepad mapping value - q3\n"
                                 "Unable to parse gamepad mapping value - h0\n"
                                 "Unable to parse gamepad mapping value - h0.\n"
                                 "Unable to parse gamepad mapping value - b99999999999\n"
                                 "Unable to parse gamepad mapping value - b\n");
}

TEST_F(GamepadMappings, TextFormWritesTheSlotsInOrder)
{
    auto m = Gamepad_ParseMapping(kAcme);
    ASSERT_NE(m, nullptr);
    // Fields come out in element order whatever the input order was, so back, fifth in the input,
    // is written last. The text ends in a comma, and that form parses again.
    EXPECT_EQ(m->ToString(), "8f0e1200000000000000504944564944,Acme,platform:Windows,a:b0,b:b1,x:b2,y:b3,"
                             "leftshoulder:b4,rightshoulder:b6,lefttrigger:b5,righttrigger:b7,start:b9,leftstick:b10,"
                             "rightstick:b11,dpup:h0.1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,leftx:a0,lefty:a1,"
                             "rightx:a3,righty:a2,back:b8,");
    EXPECT_EQ(Gamepad_ParseMapping("g,n,platform:android")->ToString(), "g,n,platform:android,");
}

TEST_F(GamepadMappings, BlocksSkipCommentsAndBlankRuns)
{
    // Three lines parse: a, b and c. "2,c," is accepted although nothing follows its second comma,
    // while "broken" has no comma at all and is reported. Of the several empty lines just one is
    // reported.
    const char text[] = "\r\n# comment\n0,a,a:b1\r\n\r\n\n1,b,a:b2\nbroken\n2,c,";
    // The length is passed on its own, so the terminating zero is left out of it. The last line
    // needs no line end.
    EXPECT_EQ(Gamepad_ParseMappingText(text, sizeof text - 1), 3);
    EXPECT_EQ(m_debug.GetText(), "Unable to parse mapping string - \nUnable to parse mapping string - broken\n");
    ASSERT_EQ(Gamepad_Mappings().size(), 3u);
    EXPECT_EQ(Gamepad_Mappings()[0]->name, "c"); // newest first
    EXPECT_TRUE(Gamepad_Mappings()[0]->inDatabase);
    // Null text counts as no mappings even with a length of 4.
    EXPECT_EQ(Gamepad_ParseMappingText(nullptr, 4), 0);
}

TEST_F(GamepadMappings, BuiltInLinesAndLookUp)
{
    EXPECT_EQ(Gamepad_ParseMappingText(kGamepadBuiltinMappings, kGamepadBuiltinMappingsLength), 47);
    EXPECT_EQ(m_debug.GetText(), "");
    // The GUID as raw bytes, where a mapping line has two hex digits for each: 8f 0e 12, and the
    // letters PIDVID as 50 49 44 56 49 44.
    const uint8_t acme[16] = {0x8f, 0x0e, 0x12, 0, 0, 0, 0, 0, 0, 0, 'P', 'I', 'D', 'V', 'I', 'D'};
    const GamepadMapping* found = Gamepad_FindMappingByGuid(acme);
    ASSERT_NE(found, nullptr);
    // The texts are compared because the freshly parsed mapping is a separate object.
    EXPECT_EQ(found->ToString(), Gamepad_ParseMapping(kAcme)->ToString());
    const uint8_t twice[16] = {0x79, 0, 0x06, 0, 0, 0, 0, 0, 0, 0, 'P', 'I', 'D', 'V', 'I', 'D'};
    // Two built-in lines share this GUID. New mappings go to the front and the look-up takes the
    // first match, so the line added later wins; index 1 is the last built-in line but one.
    EXPECT_EQ(Gamepad_FindMappingByGuid(twice), Gamepad_Mappings()[1].get()); // the later line
    const uint8_t unknown[16] = {1};
    EXPECT_EQ(Gamepad_FindMappingByGuid(unknown), nullptr);
    // A line for another platform is not found here.
    Gamepad_AddMapping(Gamepad_ParseMapping("8F0E1200000000000000504944564944,Mac,platform:Mac OS X"));
    // The earlier pointer can still be compared, since the list holds smart pointers: adding to it
    // may move those, but not the mappings they own.
    EXPECT_EQ(Gamepad_FindMappingByGuid(acme), found);
}

// Later sources win: the environment's one mapping over the file's (save area over the game's
// files) over the built-in lines.
TEST_F(GamepadMappings, StartUpOrderPutsTheLaterSourcesFirst)
{
    FileRoots roots;
    const uint8_t acme[16] = {0x8f, 0x0e, 0x12, 0, 0, 0, 0, 0, 0, 0, 'P', 'I', 'D', 'V', 'I', 'D'};
    const std::string guid = "8f0e1200000000000000504944564944";
    FileRoots::Put(roots.game / "gamecontrollerdb.txt", guid + ",from game,a:b5\n");
    Gamepad_FillMappingDatabase();
    EXPECT_EQ(Gamepad_FindMappingByGuid(acme)->name, "from game");
    // The 47 built-in lines and the one from the game's file.
    EXPECT_EQ(Gamepad_Mappings().size(), 48u);

    FileRoots::Put(roots.save / "gamecontrollerdb.txt", guid + ",from save,a:b6\n" + guid + ",second,a:b7\n");
    setenv("SDL_GAMECONTROLLERCONFIG", (guid + ",from environment,a:b8").c_str(), 1);
    // Emptied first, so that the count and positions below come from the second fill alone.
    Gamepad_ClearMappings();
    Gamepad_FillMappingDatabase();
    // The variable belongs to the whole process. It is removed before the ASSERT below, which
    // would leave the test early on failure and pass the variable on to later tests.
    unsetenv("SDL_GAMECONTROLLERCONFIG");
    // 47 built-in lines, two from the save area's file and one from the environment. The game's
    // own file is not read as well, or there would be 51.
    ASSERT_EQ(Gamepad_Mappings().size(), 50u);
    EXPECT_EQ(Gamepad_Mappings()[0]->name, "from environment");
    EXPECT_TRUE(Gamepad_Mappings()[0]->inDatabase);
    // Within one file, too, the later line ends up in front.
    EXPECT_EQ(Gamepad_Mappings()[1]->name, "second");
    EXPECT_EQ(Gamepad_Mappings()[2]->name, "from save");
    EXPECT_EQ(Gamepad_FindMappingByGuid(acme)->name, "from environment");
    // A missing file adds nothing and returns 0.
    EXPECT_EQ(Gamepad_LoadMappingFile("missing.txt"), 0);
}

} // namespace
