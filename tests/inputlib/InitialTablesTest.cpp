// The start-up's tables: the key names and the ignored keys on each platform (through the
// platform's override), the status records, the SDL2 database record and control names with the
// extended controls, and the raw-to-simple controller types.

#include "InputLibTestSupport.h"

#include <algorithm>
#include <set>
#include <vector>

using namespace twl;
using namespace inputlib;

namespace {

using InitialTables = InputLibTest;

// The dictionary's members are named by the decimal text of the key code, so the code goes through
// the runner's own string function first. A code without a member reads as undefined and becomes
// "(none)", which lets a case state that a key has no name: 65 gives "(none)", 13 gives "enter".
std::string KeyName(double code)
{
    const Value name = GetByName(GetGlobal(n___input_key_name_dict), Call(f_string, nullptr, nullptr, Real(code)));
    return name.IsUndefined() ? "(none)" : name.ToText();
}

// The codes as decimal texts, the form in which MemberNames gives a struct's members, so the two
// sets compare directly whatever order the codes are written in.
std::set<std::string> Codes(std::initializer_list<int> codes)
{
    std::set<std::string> set;
    for (int code : codes) set.insert(std::to_string(code));
    return set;
}

// Both ends are included: Range(166, 183) holds 18 codes.
std::set<std::string> Range(int first, int last)
{
    std::set<std::string> set;
    for (int code = first; code <= last; ++code) set.insert(std::to_string(code));
    return set;
}

// A code that stands in several of the sets counts once.
std::set<std::string> Union(std::initializer_list<std::set<std::string>> sets)
{
    std::set<std::string> all;
    for (const auto& set : sets) all.insert(set.begin(), set.end());
    return all;
}

// 128 and 129 are "f128" and "f129" of the range, not the "f11" and "f12" macOS, Linux and the
// Switch give them.
TEST_F(InitialTables, OnThisRunnerTheKeysHave92NamesWithF124ToF143)
{
    Initialize();
    const Value names = GetGlobal(n___input_key_name_dict);
    // The cases below only sample the names, so the size is what notices one added or lost
    // elsewhere: 71 + 1 + 20 = 92.
    EXPECT_EQ(MemberNames(names).size(), 92u) << "71 fixed names, enter under 10, f124 to f143";
    struct Case {
        double code;
        const char* name;
    };
    const Case cases[] = {
        {192, "`"},        {189, "-"},         {187, "="},        {222, "'"},     {220, "\\"},
        {91, "left meta"}, {92, "right meta"}, {13, "enter"},     {10, "enter"},  {27, "escape"},
        {112, "f1"},       {123, "f12"},       {124, "f124"},     {143, "f143"},  {109, "numpad -"},
        {110, "numpad ."}, {96, "numpad 0"},   {105, "numpad 9"}, {35, "end"},    {20, "caps lock"},
        {128, "f128"},     {129, "f129"},      {144, "num lock"}, {65, "(none)"}, {50, "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(KeyName(c.code), c.name);
    }
    // The dictionary has no entry for 65, as the last cases show, so this name comes from the
    // function's fallback and not from the table.
    EXPECT_EQ(Run(twl_Script___input_key_get_name, Real(65)).ToText(), "A") << "a letter is its character";
}

// The 38 are the 20 codes listed singly and the 18 of the range 166 to 183. Whole sets are
// compared, so an extra ignored key fails as surely as a missing one.
TEST_F(InitialTables, OnThisRunner38KeysAreIgnored)
{
    Initialize();
    EXPECT_EQ(MemberNames(GetGlobal(n___input_ignore_key_dict)),
              Union({Codes({18, 165, 164, 91, 92, 255, 144, 145, 21, 22, 23, 24, 25, 26, 28, 29, 30, 31, 229, 251}),
                     Range(166, 183)}));
    // Keys that must still reach the player here: 122 and 124 are each ignored on one of the
    // platforms of the next test, and 20, caps lock, lies just below the ignored run that begins
    // at 21.
    for (double code : {122.0, 124.0, 20.0}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(Run(twl_Script___input_key_is_ignored, Real(code)) == Bool(false));
    }
}

// Runs the start-up once for each platform. The names are samples of what a platform moves, adds
// or lacks, while the ignored keys are the complete set.
TEST_F(InitialTables, OtherPlatformsMoveAndAddKeys)
{
    struct Case {
        double osType;
        std::vector<std::pair<double, const char*>> names;
        std::set<std::string> ignored;
    };
    // The 30 codes that this runner and platform 24 ignore on top of the common ones. macOS must
    // not have them: it names 24 "=", and that code is among them.
    const std::set<std::string> windowsLike = Union(
        {Codes({21, 22, 23, 24, 25, 26, 28, 29, 30, 31, 229, 251}), Range(166, 183)});
    // Platform 24 ignores this runner's 38 keys and 122 as well, 39 in all; platform 3 ignores the
    // eight common keys and 124.
    const Case cases[] = {
        {kOsMacOs, // "-" moves to 109, where "numpad -" then takes the name
         {{50, "`"},
          {109, "numpad -"},
          {24, "="},
          {192, "'"},
          {92, "left meta"},
          {91, "right meta"},
          {128, "f11"},
          {129, "f12"},
          {124, "(none)"}},
         Codes({18, 165, 164, 92, 91, 255, 144, 145})},
        {kOsLinux,
         {{223, "`"}, {192, "(none)"}, {128, "f11"}, {129, "f12"}},
         Codes({18, 165, 164, 91, 92, 255, 144, 145})},
        {kOsSwitch,
         {{109, "numpad -"},
          {110, "numpad ."},
          {189, "(none)"},
          {190, "(none)"},
          {128, "f11"},
          {2, "2"},
          {7, "7"},
          {124, "(none)"}},
         Codes({18, 165, 164, 91, 92, 255, 144, 145})},
        {24, {{124, "f124"}, {143, "f143"}}, Union({Codes({18, 165, 164, 91, 92, 255, 122, 144, 145}), windowsLike})},
        {3, {{124, "(none)"}}, Codes({18, 165, 164, 91, 92, 255, 124, 144, 145})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.osType);
        // The start-up runs once for a set of globals, so they are emptied before each case;
        // otherwise Initialize would leave the previous platform's tables standing. The platform
        // has to be chosen before Initialize, which builds the tables from it.
        EmptyGlobals();
        UsePlatform(c.osType);
        Initialize();
        for (const auto& [code, name] : c.names) {
            SCOPED_TRACE(code);
            EXPECT_EQ(KeyName(code), name);
        }
        EXPECT_EQ(MemberNames(GetGlobal(n___input_ignore_key_dict)), c.ignored);
    }
}

TEST_F(InitialTables, TheStatusRecordsHold4And12Int64Zeros)
{
    Initialize();
    struct Case {
        const Name* global;
        const Name* array;
        int32_t count;
    };
    // Pointers to the names, so one loop can check both records, which differ only in the name and
    // length of their array.
    const Case cases[] = {{&n___input_players_status, &n_players, 4}, {&n___input_gamepads_status, &n_gamepads, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.global->Text());
        const Value record = GetGlobal(*c.global);
        EXPECT_TRUE(Get(record, n_any_changed) == Bool(false));
        // The kind is checked apart from the value, so a number 0 in the place of false does not
        // pass.
        EXPECT_STREQ(Get(record, n_any_changed).KindName(), "bool");
        for (const Name* list : {&n_new_connections, &n_new_disconnections})
            EXPECT_EQ(Get(record, *list).ToText(), "[  ]");
        const Value codes = Get(record, *c.array);
        // An ASSERT, because the loop below indexes the array up to the expected count.
        ASSERT_EQ(Call(f_array_length, nullptr, nullptr, codes).ToInt32(), c.count);
        for (int32_t i = 0; i < c.count; ++i) {
            EXPECT_STREQ(codes.At(i).KindName(), "int64");
            EXPECT_TRUE(codes.At(i) == Int64(0));
        }
        // The full member set: a record with a further field fails here.
        EXPECT_EQ(MemberNames(record),
                  (std::set<std::string>{"any_changed", "new_connections", "new_disconnections", c.array->Text()}));
    }
}

TEST_F(InitialTables, TheSdl2TablesWithTheExtendedControls)
{
    Initialize();
    const Value database = GetGlobal(n___input_sdl2_database);
    // Only the three indexes' names are checked, not what they hold.
    EXPECT_EQ(MemberNames(database), (std::set<std::string>{"by_guid", "by_vendor_product", "by_description"}));
    const Value table = GetGlobal(n___input_sdl2_look_up_table);
    struct Case {
        const char* name;
        double value;
    };
    // The values form two runs, 32769 to 32788 for the first twenty controls and 32889 to 32895
    // for the other seven, but the list does not follow their order: "start" is 32778 and "back"
    // 32777.
    const Case cases[] = {
        {"a", 32769},
        {"b", 32770},
        {"x", 32771},
        {"y", 32772},
        {"dpup", 32781},
        {"dpdown", 32782},
        {"dpleft", 32783},
        {"dpright", 32784},
        {"leftx", 32785},
        {"lefty", 32786},
        {"rightx", 32787},
        {"righty", 32788},
        {"leftshoulder", 32773},
        {"rightshoulder", 32774},
        {"lefttrigger", 32775},
        {"righttrigger", 32776},
        {"leftstick", 32779},
        {"rightstick", 32780},
        {"start", 32778},
        {"back", 32777},
        {"guide", 32889},
        {"misc1", 32890},
        {"touchpad", 32891},
        {"paddle1", 32892},
        {"paddle2", 32893},
        {"paddle3", 32894},
        {"paddle4", 32895},
    };
    // With the sizes equal and each of the 27 distinct names found below, the table can hold no
    // other control.
    EXPECT_EQ(MemberNames(table).size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(GetByName(table, String(c.name)) == Real(c.value));
    }
}

TEST_F(InitialTables, TheRawTypesAndTheirSimpleTypes)
{
    Initialize();
    const Value table = GetGlobal(n___input_simple_type_lookup);
    // The size covers the whole table, and the 16 cases below sample what it maps to.
    EXPECT_EQ(MemberNames(table).size(), 42u) << "CommunityLikeXBox and 41 raw types";
    struct Case {
        const char* raw;
        const char* simple;
    };
    // Names are matched with their case, so "Unknown" and "unknown" are two entries. A known raw
    // type may also map to "unknown", as "CommunitySteam" does.
    const Case cases[] = {
        {"CommunityLikeXBox", "xbox one"},
        {"AppleController", "xbox one"},
        {"MobileTouch", "xbox 360"},
        {"PS5Controller", "ps5"},
        {"CommunityPS4", "ps4"},
        {"CommunityPSX", "psx"},
        {"HIDWiiClassic", "switch"},
        {"HIDJoyConLeft", "switch joycon left"},
        {"HIDJoyConRight", "switch joycon right"},
        {"CommunityGameCube", "gamecube"},
        {"CommunityN64", "n64"},
        {"CommunitySaturn", "saturn"},
        {"CommunitySuperFamicom", "snes"},
        {"Unknown", "unknown"},
        {"unknown", "unknown"},
        {"CommunitySteam", "unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(GetByName(table, String(c.raw)).ToText(), c.simple);
    }
}

} // namespace
