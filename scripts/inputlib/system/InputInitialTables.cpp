// The start-up's compiled-in data: status records, the SDL2 tables, the controller type table,
// the key names and the ignored keys, each as a table of rows and the code that walks it.

#include "inputlib/system/InputInitialTables.h"

#include "inputlib/InputInternal.h"

using namespace twl;

namespace inputlib {

namespace {

// One member of a literal: its name and its number.
struct NumberMember {
    const char* name;
    double value;
};

// SetNumbers writes these in row order, which becomes the member order of the struct, so keep a
// new row where its member should stand rather than sorting by number. The rows are not in numeric
// order: leftx, 32785, comes before leftshoulder, 32773.
const NumberMember kSdl2Controls[] = {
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
};

// Kept out of kSdl2Controls because the start-up adds these in a second pass, after the basic
// table is already stored in its global.
const NumberMember kSdl2ExtendedControls[] = {
    {"guide", 32889},   {"misc1", 32890},   {"touchpad", 32891}, {"paddle1", 32892},
    {"paddle2", 32893}, {"paddle3", 32894}, {"paddle4", 32895},
};

// A simple type and the raw types that stand for it.
struct SimpleType {
    const char* simple;
    // An initializer_list does not own its elements. The lists here live as long as the constant
    // table that holds them, so a SimpleType built in a function must not be copied out of it.
    std::initializer_list<const char*> raw;
};

// CommunityLikeXBox has no row because its simple type is a parameter of InputSimpleTypeLookup.
// List a raw type under one row only: rows are written in turn, so a later row would replace an
// earlier one.
const SimpleType kSimpleTypes[] = {
    {"xbox one",
     {"XBoxOneController", "CommunityXBoxOne", "SteamControllerV2", "CommunityDeck", "CommunityLuna", "CommunityStadia",
      "AppleController"}},
    {"xbox 360", {"XBox360Controller", "CommunityXBox360", "CommunityDreamcast", "SteamController", "MobileTouch"}},
    {"ps5", {"PS5Controller"}},
    {"ps4", {"PS4Controller", "XInputPS4Controller", "CommunityPS4"}},
    {"psx", {"PS3Controller", "CommunityPSX"}},
    {"switch",
     {"SwitchHandheld", "SwitchJoyConPair", "SwitchProController", "XInputSwitchController",
      "SwitchInputOnlyController", "CommunityLikeSwitch", "Community8BitDo", "HIDWiiClassic"}},
    {"switch joycon left", {"SwitchJoyConLeft", "SwitchJoyConSingle", "HIDJoyConLeft"}},
    {"switch joycon right", {"SwitchJoyConRight", "HIDJoyConRight"}},
    {"gamecube", {"CommunityGameCube"}},
    {"n64", {"CommunityN64"}},
    {"saturn", {"CommunitySaturn"}},
    {"snes", {"CommunitySNES", "CommunitySuperFamicom"}},
    {"unknown", {"Unknown", "unknown", "UnknownNonSteamController", "CommunityUnknown", "CommunitySteam"}},
};

// A platform that gives a key another code.
struct KeyException {
    double osType;
    double code;
};

// A key's name and code, with the platforms that move it.
struct KeyName {
    const char* name;
    double code;
    // Empty by default, so a row of two values such as {";", 186} uses its code on every platform.
    std::initializer_list<KeyException> exceptions = {};
};

// Row order is the order of the naming calls, and it matters where an exception lands on another
// row's code. On macOS "-" moves to 109, which "numpad -" also uses, so that code is passed twice,
// with "numpad -" second.
const KeyName kKeyNames[] = {
    {"`", 192, {{kOsMacOs, 50}, {kOsLinux, 223}}},
    {"-", 189, {{kOsMacOs, 109}, {kOsSwitch, 109}}},
    {"=", 187, {{kOsMacOs, 24}}},
    {";", 186},
    {"'", 222, {{kOsMacOs, 192}}},
    {",", 188},
    {".", 190, {{kOsSwitch, 110}}},
    {"]", 221},
    {"[", 219},
    {"/", 191},
    {"\\", 220},
    {"scroll lock", 145},
    {"caps lock", 20},
    {"num lock", 144},
    {"left meta", 91, {{kOsMacOs, 92}}},
    {"right meta", 92, {{kOsMacOs, 91}}},
    {"clear", 12},
    {"menu", 93},
    {"print screen", 44},
    {"pause break", 19},
    {"escape", 27},
    {"backspace", 8},
    {"space", 32},
    {"enter", 13},
    {"arrow up", 38},
    {"arrow down", 40},
    {"arrow left", 37},
    {"arrow right", 39},
    {"tab", 9},
    {"right alt", 165},
    {"left alt", 164},
    {"alt", 18},
    {"right shift", 161},
    {"left shift", 160},
    {"shift", 16},
    {"right ctrl", 163},
    {"left ctrl", 162},
    {"ctrl", 17},
    {"f1", 112},
    {"f2", 113},
    {"f3", 114},
    {"f4", 115},
    {"f5", 116},
    {"f6", 117},
    {"f7", 118},
    {"f8", 119},
    {"f9", 120},
    {"f10", 121},
    {"f11", 122},
    {"f12", 123},
    {"numpad /", 111},
    {"numpad *", 106},
    {"numpad -", 109},
    {"numpad +", 107},
    {"numpad .", 110},
    {"numpad 0", 96},
    {"numpad 1", 97},
    {"numpad 2", 98},
    {"numpad 3", 99},
    {"numpad 4", 100},
    {"numpad 5", 101},
    {"numpad 6", 102},
    {"numpad 7", 103},
    {"numpad 8", 104},
    {"numpad 9", 105},
    {"delete", 46},
    {"insert", 45},
    {"home", 36},
    {"page up", 33},
    {"page down", 34},
    {"end", 35},
};
// Catches a row lost or added by accident at compile time; change the number together with the
// table.
static_assert(std::size(kKeyNames) == 71);

// A key ignored on every platform, or only on the platforms listed.
struct IgnoredKey {
    double code;
    std::initializer_list<double> only = {};
};

// The meta keys stand apart: macOS ignores them the other way round.
const IgnoredKey kIgnoredBeforeMeta[] = {{18}, {165}, {164}};
// The codes 21 to 31 skip 27, which kKeyNames lists as escape, so this table leaves that key
// usable.
const IgnoredKey kIgnoredAfterMeta[] = {
    {255},
    {124, {3, 20}},
    {122, {24}},
    {144},
    {145},
    {21, {kOsWindows, 24}},
    {22, {kOsWindows, 24}},
    {23, {kOsWindows, 24}},
    {24, {kOsWindows, 24}},
    {25, {kOsWindows, 24}},
    {26, {kOsWindows, 24}},
    {28, {kOsWindows, 24}},
    {29, {kOsWindows, 24}},
    {30, {kOsWindows, 24}},
    {31, {kOsWindows, 24}},
    {229, {kOsWindows, 24}},
};
// The browser, volume and media keys, ignored on Windows-like platforms, and 251 after them.
constexpr double kFirstMediaKey = 166;
// Inclusive: 166 to 183 makes 18 keys.
constexpr double kLastMediaKey = 183;
constexpr double kLastIgnoredKey = 251;

// The codes 124 to 143 named "f" and the code itself on Windows-like platforms.
constexpr double kFirstExtraFunctionKey = 124;
constexpr double kLastExtraFunctionKey = 143;

// N is deduced from the table passed, so a new row is picked up without a count to maintain.
template <size_t N>
void SetNumbers(const Value& table, const NumberMember (&members)[N])
{
    for (const NumberMember& member : members) SetByName(table, String(member.name), Real(member.value));
}

void SetName(PTObjectBase* self, PTObjectBase* other, const Value& code, const Value& name)
{
    Call(twl_Script___input_key_name_set, self, other, code, name);
}

void Ignore(PTObjectBase* self, PTObjectBase* other, double code)
{
    Call(twl_Script_input_ignore_key_add, self, other, Real(code));
}

template <size_t N>
void IgnoreRows(PTObjectBase* self, PTObjectBase* other, const IgnoredKey (&rows)[N])
{
    // The size test gives an empty list its meaning of "everywhere". On Windows {255} passes by
    // it, {21, {kOsWindows, 24}} passes by its list, and {124, {3, 20}} is skipped.
    for (const IgnoredKey& row : rows)
        if (row.only.size() == 0 || OsTypeIn(row.only)) Ignore(self, other, row.code);
}

} // namespace

// The two change lists are separate arrays, so filling one leaves the other empty. The start-up
// passes one int64 zero per player.
Value InputPlayersStatus(const Value& players)
{
    return Struct({{n_any_changed, Bool(false)},
                   {n_new_connections, Array()},
                   {n_new_disconnections, Array()},
                   {n_players, players}});
}

// Same shape as the players' record except for the last member; the start-up passes one int64 zero
// for each of its 12 slots.
Value InputGamepadsStatus(const Value& gamepads)
{
    return Struct({{n_any_changed, Bool(false)},
                   {n_new_connections, Array()},
                   {n_new_disconnections, Array()},
                   {n_gamepads, gamepads}});
}

Value InputSdl2Database()
{
    return Struct({{n_by_guid, Struct({})}, {n_by_vendor_product, Struct({})}, {n_by_description, Struct({})}});
}

Value InputSdl2LookUpTable()
{
    // The members x and y are the names of two instance variables of the runner; by their names,
    // they are plain members of this struct.
    const Value table = Struct({});
    SetNumbers(table, kSdl2Controls);
    return table;
}

// Writes into the struct it is given and returns nothing. The start-up calls it after storing the
// table in the global, and relies on both being the same struct.
void InputSdl2AddExtended(const Value& table)
{
    SetNumbers(table, kSdl2ExtendedControls);
}

// The start-up passes the same "xbox one" value here that it gives the none entry of the raw type
// dictionary, so the two agree.
Value InputSimpleTypeLookup(const Value& communityLikeXbox)
{
    const Value table = Struct({});
    SetByName(table, "CommunityLikeXBox"_s, communityLikeXbox);
    for (const SimpleType& type : kSimpleTypes) {
        // Turns each row inside out, from one simple type with many raw ones to one member per raw
        // type: the "ps4" row yields three members, all holding "ps4".
        const Value simple = String(type.simple);
        for (const char* raw : type.raw) SetByName(table, String(raw), simple);
    }
    return table;
}

// Needs __input_key_name_dict to exist already, and the table loop must come first because a later
// step reads a name back from that dictionary.
void InputSetKeyNames(PTObjectBase* self, PTObjectBase* other)
{
    for (const KeyName& key : kKeyNames) {
        // The row's own code stands unless an exception matches the running platform: "`" is 192,
        // but 50 on macOS and 223 on Linux.
        double code = key.code;
        for (const KeyException& exception : key.exceptions)
            if (OsType() == Real(exception.osType)) code = exception.code;
        SetName(self, other, Real(code), String(key.name));
    }
    const Value names = GetGlobal(n___input_key_name_dict);
    // Code 10 takes whatever name is stored for 13, "enter" in the table. Run before the loop,
    // this would find no such member and pass undefined as the name.
    SetName(self, other, Real(10), Call(f_variable_struct_get, self, other, names, "13"_s));
    // These are additional codes for the two names; the table's rows for f11 and f12, 122 and 123,
    // are still set on these platforms.
    if (OsTypeIs(kOsMacOs, kOsLinux, kOsSwitch)) {
        SetName(self, other, Real(128), "f11"_s);
        SetName(self, other, Real(129), "f12"_s);
    }
    if (OsTypeIs(kOsWindows, 24)) {
        for (double code = kFirstExtraFunctionKey; code <= kLastExtraFunctionKey; ++code)
            SetName(self, other, Real(code), "f"_s + Call(f_string, self, other, Real(code)));
    }
    if (OsTypeIs(kOsSwitch)) {
        for (double code = 2; code <= 7; ++code)
            SetName(self, other, Real(code),
                    Call(twl_Script___input_key_get_name, self, other, Call(f_ord, self, other, Real(code))));
    }
}

void InputIgnoreKeys(PTObjectBase* self, PTObjectBase* other)
{
    IgnoreRows(self, other, kIgnoredBeforeMeta);
    // Both codes are ignored on every platform and only the order differs. kKeyNames swaps the
    // same two on macOS, so the left meta key goes first either way.
    const bool macOs = OsTypeIs(kOsMacOs);
    Ignore(self, other, macOs ? 92 : 91);
    Ignore(self, other, macOs ? 91 : 92);
    IgnoreRows(self, other, kIgnoredAfterMeta);
    if (OsTypeIs(kOsWindows, 24)) {
        for (double code = kFirstMediaKey; code <= kLastMediaKey; ++code) Ignore(self, other, code);
        Ignore(self, other, kLastIgnoredKey);
    }
}

} // namespace inputlib
