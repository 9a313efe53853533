// The game's configuration of the library: the program's compiled scripts named after a constant
// (here the lane game's, gameinput, which this program links) give those constants, run at every
// read with the reader's self (the global object for a reader without one); every other constant
// keeps the library's default, and the defaults alone finalise without a warning.

#include "InputLibTestSupport.h"

using namespace twl;
using namespace inputlib;

namespace {

TWL_NAME(probe);

using T = InputConfigTable;
using Kind = InputConstant::Kind;

using GameConfiguration = InputLibTest;

TEST_F(GameConfiguration, TheGamesScriptsGiveTheirConstantsAndTheDefaultsTheRest)
{
    struct Case {
        const char* name;
        InputConstant T::*constant;
        Kind kind;
    };
    const Case cases[] = {
        {"INPUT_DEFAULT_PROFILES", &T::INPUT_DEFAULT_PROFILES, Kind::Script},
        {"INPUT_SDL2_DATABASE_PATH", &T::INPUT_SDL2_DATABASE_PATH, Kind::Script},
        {"INPUT_CONTROLLER_TYPE_PATH", &T::INPUT_CONTROLLER_TYPE_PATH, Kind::Script},
        {"INPUT_BLACKLIST_PATH", &T::INPUT_BLACKLIST_PATH, Kind::Script},
        {"INPUT_AUTO_PROFILE_FOR_MIXED", &T::INPUT_AUTO_PROFILE_FOR_MIXED, Kind::Undefined},
        {"INPUT_AUTO_PROFILE_FOR_MULTIDEVICE", &T::INPUT_AUTO_PROFILE_FOR_MULTIDEVICE, Kind::Undefined},
        {"INPUT_CURSOR_VERB_UP", &T::INPUT_CURSOR_VERB_UP, Kind::Undefined},
        {"INPUT_CURSOR_VERB_RIGHT", &T::INPUT_CURSOR_VERB_RIGHT, Kind::Undefined},
        {"INPUT_VERB_GROUPS", &T::INPUT_VERB_GROUPS, Kind::Made},
        {"INPUT_MAX_PLAYERS", &T::INPUT_MAX_PLAYERS, Kind::Number},
        {"INPUT_AUTO_PROFILE_FOR_GAMEPAD", &T::INPUT_AUTO_PROFILE_FOR_GAMEPAD, Kind::Text},
        {"INPUT_HOTSWAP_CALLBACK", &T::INPUT_HOTSWAP_CALLBACK, Kind::Undefined},
    };
    const InputConfigTable& game = InputConfig_GameTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ((game.*c.constant).kind, c.kind);
    }
    EXPECT_EQ(&InputConfig_Table(), &game) << "no test table in place: the game's is read";
    Initialize(); // the bindings the profiles hold are the library's
    EXPECT_EQ(MemberNames(INPUT_DEFAULT_PROFILES()), (std::set<std::string>{"keyboard_and_mouse", "gamepad"}))
        << "a reader without a self runs the script all the same";
    EXPECT_TRUE(INPUT_SDL2_DATABASE_PATH().IsUndefined()) << "the game ships no gamepad databases";
    EXPECT_TRUE(INPUT_AUTO_PROFILE_FOR_MIXED().IsUndefined());
    EXPECT_TRUE(INPUT_CURSOR_VERB_UP().IsUndefined());
    EXPECT_TRUE(INPUT_MAX_PLAYERS() == Real(4));
}

TEST_F(GameConfiguration, AScriptThatBuildsAStructGivesANewOneAtEachRead)
{
    Initialize(); // the bindings the profiles hold are the library's
    const Value first = INPUT_DEFAULT_PROFILES(Caller(), nullptr);
    const Value second = INPUT_DEFAULT_PROFILES(Caller(), nullptr);
    EXPECT_EQ(MemberNames(first), (std::set<std::string>{"keyboard_and_mouse", "gamepad"}));
    Set(first, n_probe, Real(1));
    EXPECT_FALSE(ExistsByName(second, "probe"_s)) << "as a macro's literal, each read makes its own";
}

TEST_F(GameConfiguration, TheLibrarysDefaultsLeaveWhatOnlyAGameKnowsUnavailable)
{
    for (InputConstant T::*constant : {&T::INPUT_AUTO_PROFILE_FOR_MIXED, &T::INPUT_AUTO_PROFILE_FOR_MULTIDEVICE,
                                       &T::INPUT_CURSOR_VERB_UP, &T::INPUT_CURSOR_VERB_DOWN,
                                       &T::INPUT_CURSOR_VERB_LEFT, &T::INPUT_CURSOR_VERB_RIGHT})
        EXPECT_EQ((kInputLibraryDefaults.*constant).kind, Kind::Undefined);
    UseConfig(kInputLibraryDefaults);
    UnsetInputEnvironment environment;
    Initialize();
    EXPECT_EQ(MemberNames(GetGlobal(n___input_default_profile_dict)),
              (std::set<std::string>{"keyboard_and_mouse", "gamepad"}));
    EXPECT_EQ(Call(f_array_length, nullptr, nullptr, GetGlobal(n___input_basic_verb_array)).ToInt32(), 0);
    for (const std::string& line : InputLines(NewLines()))
        EXPECT_EQ(line.find("Warning! Default"), std::string::npos) << line;
}

} // namespace
