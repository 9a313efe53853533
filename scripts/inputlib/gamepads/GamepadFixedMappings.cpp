// The fixed mappings of the gamepad's mapping builder (__input_gamepad_set_mapping, beside this
// file): whole mappings by platform (the Switch's, the consoles', platform 24's, the Switch
// family's on iOS), the device overrides for pads whose SDL2 definition is missing or wrong, and
// the corrections of a parsed mapping. Each is a table of controls in the order the entries are
// made; a condition compares texts exactly and numbers as the runtime does.

#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// Builds a gamepad's control mapping from constant tables rather than from a parsed definition. A
// table row is a Fixed made by a short helper; MakeEntries walks a table in order, and MakeEntry
// turns a row into an entry through the gamepad's own set_mapping, then adds the fields that its
// kind and flags ask for. The functions in inputlib choose the tables by raw type, ids, control
// counts and platform. MapDeviceOverride reports whether it made a mapping, while
// CorrectParsedMapping inspects entries that already exist and so has to run after the definition
// has been parsed.
constexpr double gp_face1 = 32769;
// The face constants must equal the runtime's own gp_ numbers, because EntriesRead hands them to
// MappingEntry as plain numbers to find entries. They serve the PS4 check in CorrectParsedMapping;
// the tables themselves go by control name.
constexpr double gp_face2 = 32770;
constexpr double gp_face3 = 32771;
constexpr double gp_face4 = 32772;

// How a fixed entry reads its control.
enum class Kind : uint8_t {
    Button,     // raw button
    Axis,       // raw axis
    Hat,        // raw hat with its mask
    HatPair,    // raw 0; the negative hat and mask, the positive hat and mask
    ButtonPair, // no raw; the negative and the positive button
    None,       // raw 0, no type: the control reads nothing
    Self,       // the control's own constant as a raw button
    SelfAxis,   // the control's own constant as a raw axis
};

// The entry's further flags.
constexpr uint8_t kRev = 1;
// Each flag is its own bit (1, 2, 4), so they combine with | and are tested one by one: kLim |
// kRev is 3 and sets both limited_range and reverse.
constexpr uint8_t kLim = 2;
// limited_range only on Linux.
constexpr uint8_t kLimOnLinux = 4;

// One row of a table. What the numbers mean depends on the kind, so rows are built with the
// helpers below, which put each number in the field MakeEntry reads for that kind. All of it is
// constexpr, so the tables hold plain data and no runtime values; the conversion to Value waits
// until MakeEntry.
struct Fixed {
    // Serves twice: as the key into the SDL2 look-up table that gives the gamepad constant, and as
    // the name passed on to set_mapping. It must therefore be spelled as that table spells it.
    const char* name;
    Kind kind;
    // The button, axis or hat number; for a pair, the negative side's button or hat. Self and
    // SelfAxis ignore it, since the looked-up constant takes its place.
    double raw = 0;
    // The direction bit of a Hat, or the negative side's bit of a HatPair. Other kinds leave it at
    // 0 and it is not read for them.
    double mask = 0;
    // The positive side's button or hat, read for the two pair kinds alone.
    double rawPositive = 0;
    double maskPositive = 0;
    uint8_t flags = 0;
};

// A control read from a raw button. A trigger listed this way, such as lefttrigger on button 8 of
// the Switch, gets a button entry and not an axis entry.
constexpr Fixed B(const char* name, double raw, uint8_t flags = 0)
{
    return {name, Kind::Button, raw, 0, 0, 0, flags};
}
// A control read from a raw axis. The flags matter most here: A("lefty", 1, kRev) reads axis 1 and
// marks the entry as reversed.
constexpr Fixed A(const char* name, double raw, uint8_t flags = 0)
{
    return {name, Kind::Axis, raw, 0, 0, 0, flags};
}
// A control read from one direction of a hat. The masks are single bits, 1 up, 2 right, 4 down and
// 8 left, so a diagonal such as up and right reads as 3 and matches two controls.
constexpr Fixed H(const char* name, double hat, double mask)
{
    return {name, Kind::Hat, hat, mask};
}
// Makes an entry that reads nothing, which is not the same as leaving the control out: a control
// absent from a table gets no set_mapping call at all.
constexpr Fixed None(const char* name)
{
    return {name, Kind::None};
}
// The raw number stays 0 in the row because it is not known until MakeEntry has looked up the
// constant, which then becomes the raw button.
constexpr Fixed Self(const char* name)
{
    return {name, Kind::Self};
}
constexpr Fixed SelfAxis(const char* name)
{
    return {name, Kind::SelfAxis};
}
// An axis made of two buttons. ButtonPair("rightx", 3, 8) stores 3 in raw as the negative side and
// 8 in rawPositive, with both masks left at 0.
constexpr Fixed ButtonPair(const char* name, double negative, double positive)
{
    return {name, Kind::ButtonPair, negative, 0, positive};
}
// An axis made of two directions of hat 0; both hat numbers are fixed at 0 and the masks alone
// differ. HatPair("leftx", 8, 2) takes left as negative and right as positive, and
// HatPair("lefty", 1, 4) takes up as negative and down as positive.
constexpr Fixed HatPair(const char* name, double maskNegative, double maskPositive)
{
    return {name, Kind::HatPair, 0, maskNegative, 0, maskPositive};
}

// The d-pad on hat 0.
#define TWL_HAT_DPAD H("dpup", 0, 1), H("dpright", 0, 2), H("dpdown", 0, 4), H("dpleft", 0, 8)

// Turns one row into a mapping entry on self in three steps: choose raw and type by kind, create
// the entry through set_mapping, then write the extra fields on the entry that comes back. The
// second switch cannot be merged into the first, since the entry does not exist until the call
// between them.
Value MakeEntry(PTObjectBase* self, PTObjectBase* other, const Fixed& row)
{
    const Value name = String(row.name);
    // The constant is found by name at run time, so a row never states it. It becomes the entry's
    // key and, for Self and SelfAxis, also its raw number.
    const Value gp = Call(f_variable_struct_get, self, other, GetGlobal(n___input_sdl2_look_up_table), name);
    Value raw = Real(row.raw);
    // The button type is the default, which is why Button needs no work below and Self changes the
    // raw number alone.
    Value type = Real(kMappingButton);
    switch (row.kind) {
    case Kind::Button:
        break;
    case Kind::Axis:
        type = Real(kMappingAxis);
        break;
    case Kind::Hat:
        type = Real(kMappingHat);
        break;
    case Kind::HatPair:
        type = Real(kMappingHatPair);
        break;
    case Kind::ButtonPair:
        // A button pair has no single raw number, so raw is undefined and the two buttons go into
        // raw_negative and raw_positive further down. A hat pair differs here: it keeps raw 0.
        raw = Undefined();
        type = Real(kMappingButtonPair);
        break;
    case Kind::None:
        // The undefined type is what marks the control as reading nothing; raw stays 0 from the
        // row.
        type = Undefined();
        break;
    case Kind::Self:
        raw = gp;
        break;
    case Kind::SelfAxis:
        raw = gp;
        type = Real(kMappingAxis);
        break;
    }
    // The call goes to the gamepad's own set_mapping, and the entry it returns is the one
    // completed below. For Self the first two arguments are the same number.
    const Value entry = CallOwn(self, n_set_mapping, gp, raw, type, name);
    switch (row.kind) {
    case Kind::Hat:
        Set(entry, n_hat_mask, Real(row.mask));
        break;
    case Kind::HatPair:
        // Both hat numbers come from the row, where the HatPair helper leaves them at 0; the two
        // masks then pick the opposite directions of that hat.
        Set(entry, n_raw_negative, Real(row.raw));
        Set(entry, n_raw_positive, Real(row.rawPositive));
        Set(entry, n_hat_mask_negative, Real(row.mask));
        Set(entry, n_hat_mask_positive, Real(row.maskPositive));
        break;
    case Kind::ButtonPair:
        Set(entry, n_raw_negative, Real(row.raw));
        Set(entry, n_raw_positive, Real(row.rawPositive));
        break;
    default:
        break;
    }
    // Writes the field on every platform, true on Linux and false elsewhere, unlike the two flags
    // below, which leave their field alone when absent. As kLim is handled after it, a row with
    // both flags would end up true everywhere.
    if (row.flags & kLimOnLinux) Set(entry, n_limited_range, Bool(OsTypeIs(kOsLinux)));
    if (row.flags & kLim) Set(entry, n_limited_range, Bool(true));
    if (row.flags & kRev) Set(entry, n_reverse, Bool(true));
    return entry;
}

// Takes the table by reference to an array, so its length N comes from the type and a row can be
// added without changing a count. Entries are made in table order, and the entries returned by
// MakeEntry are dropped, so later changes must fetch them with MappingEntry.
template <size_t N>
void MakeEntries(PTObjectBase* self, PTObjectBase* other, const Fixed (&rows)[N])
{
    for (const Fixed& row : rows) MakeEntry(self, other, row);
}

// Compares a member of the gamepad with a text. It matches the whole text exactly, including case;
// the partial match on the description in MapDeviceOverride uses __input_string_contains instead.
bool Is(PTObjectBase* self, const Name& member, const Value& text)
{
    return QuietEqual(Get(self, member), text);
}
// The numeric counterpart of Is, used for the button, axis and hat counts that tell apart devices
// reporting the same ids.
bool IsNumber(PTObjectBase* self, const Name& member, double number)
{
    return QuietEqual(Get(self, member), Real(number));
}

// The Switch: a Joy-Con held alone has no d-pad, triggers or back button.
constexpr Fixed kSwitchDpad[] = {Self("dpup"), Self("dpdown"), Self("dpleft"), Self("dpright")};
// The same raws 6 and 7 as in the full table below, without the triggers on 8 and 9. MapSwitch
// uses exactly one of the two.
constexpr Fixed kJoyConShoulders[] = {B("leftshoulder", 6), B("rightshoulder", 7)};
constexpr Fixed kSwitchShoulders[] = {B("leftshoulder", 6), B("rightshoulder", 7), B("lefttrigger", 8),
                                      B("righttrigger", 9)};
constexpr Fixed kSwitchFace[] = {B("a", 1), B("b", 0), B("x", 3), B("y", 2), B("start", 10)};
// Kept apart from the face buttons so that MapSwitch can leave it out for a single Joy-Con.
constexpr Fixed kSwitchBack[] = {B("back", 11)};
constexpr Fixed kSwitchSticks[] = {A("leftx", 0),  A("lefty", 1),  B("leftstick", 4),
                                   A("rightx", 2), A("righty", 3), B("rightstick", 5)};

// The consoles: their constants name the controls; the triggers are axes 4 and 5 on the
// PlayStations and the constants' own elsewhere.
constexpr Fixed kConsoleFront[] = {Self("dpup"),  Self("dpdown"), Self("dpleft"),       Self("dpright"),
                                   Self("start"), Self("back"),   Self("leftshoulder"), Self("rightshoulder")};
// The numbered axes apply to the triggers alone; the sticks of the same consoles still use their
// own constants through kConsoleRest.
constexpr Fixed kPlayStationTriggers[] = {A("lefttrigger", 4), A("righttrigger", 5)};
constexpr Fixed kConsoleTriggers[] = {SelfAxis("lefttrigger"), SelfAxis("righttrigger")};
constexpr Fixed kConsoleRest[] = {Self("a"),          Self("b"),         Self("x"),         Self("y"),
                                  SelfAxis("leftx"),  SelfAxis("lefty"), Self("leftstick"), SelfAxis("rightx"),
                                  SelfAxis("righty"), Self("rightstick")};

// Platform 24.
constexpr Fixed kPlatform24[] = {B("a", 0),
                                 B("b", 1),
                                 B("x", 12),
                                 B("y", 13),
                                 B("leftshoulder", 6),
                                 B("rightshoulder", 9),
                                 B("lefttrigger", 14),
                                 B("righttrigger", 15),
                                 B("back", 11),
                                 B("start", 8),
                                 B("leftstick", 7),
                                 B("rightstick", 10),
                                 B("dpup", 5),
                                 B("dpdown", 2),
                                 B("dpleft", 3),
                                 B("dpright", 4),
                                 A("leftx", 0),
                                 A("lefty", 1),
                                 A("rightx", 2),
                                 A("righty", 3)};

// XInput: the triggers are the raw buttons 10 and 11 read as values.
constexpr Fixed kXInput[] = {B("dpup", 0),
                             B("dpdown", 1),
                             B("dpleft", 2),
                             B("dpright", 3),
                             B("start", 4),
                             B("back", 5),
                             B("leftstick", 6),
                             B("rightstick", 7),
                             B("leftshoulder", 8),
                             B("rightshoulder", 9),
                             B("a", 12),
                             B("b", 13),
                             B("x", 14),
                             B("y", 15),
                             A("leftx", 0),
                             A("lefty", 1, kRev),
                             A("rightx", 2),
                             A("righty", 3, kRev),
                             A("lefttrigger", kRawXInputTriggerLeft),
                             A("righttrigger", kRawXInputTriggerRight)};
// The triggers' 8-bit reading before and after a trigger has shown its full range.
constexpr double kXInputTriggerScale = 63;
// The largest 8-bit value. MapDeviceOverride starts with it when the pad has a Steam handle;
// otherwise it starts with 63, about a quarter of it, and sets scale_trigger.
constexpr double kFullTriggerScale = 255;

// An Xbox One Wireless pad that reports no trigger data.
constexpr Fixed kXboxOneWireless[] = {B("a", 0),
                                      B("b", 1),
                                      B("x", 3),
                                      B("y", 4),
                                      B("leftshoulder", 6),
                                      B("rightshoulder", 7),
                                      B("back", 15),
                                      B("start", 11),
                                      B("leftstick", 13),
                                      B("rightstick", 14),
                                      A("leftx", 0),
                                      A("lefty", 1),
                                      A("rightx", 3),
                                      A("righty", 4),
                                      TWL_HAT_DPAD,
                                      None("lefttrigger"),
                                      None("righttrigger"),
                                      B("guide", 16)};

// MFi.
constexpr Fixed kMfi[] = {B("dpleft", 0),
                          B("dpdown", 1),
                          B("dpright", 2),
                          B("dpup", 3),
                          B("a", 4),
                          B("b", 5),
                          B("x", 6),
                          B("y", 7),
                          B("leftshoulder", 8),
                          B("rightshoulder", 9),
                          B("rightstick", 10),
                          B("leftstick", 11),
                          B("back", 13),
                          B("start", 14),
                          A("leftx", 0),
                          A("lefty", 1, kRev),
                          A("rightx", 2),
                          A("righty", 3, kRev),
                          None("lefttrigger"),
                          None("righttrigger"),
                          B("guide", 12)};

// macOS without a runner mapping.
constexpr Fixed kMacUnmapped[] = {B("a", 17),
                                  B("b", 18),
                                  B("x", 20),
                                  B("y", 21),
                                  B("leftstick", 4),
                                  B("rightstick", 5),
                                  B("righttrigger", 6),
                                  B("lefttrigger", 7),
                                  B("back", 8),
                                  B("start", 10),
                                  B("leftshoulder", 13),
                                  B("rightshoulder", 14),
                                  A("leftx", 0),
                                  A("lefty", 1),
                                  A("rightx", 2),
                                  A("righty", 3),
                                  B("guide", 11),
                                  B("misc1", 16)};

// A Joy-Con reported as a Switch Pro Controller: its stick is hat 0.
constexpr Fixed kJoyConAsPro[] = {B("a", 0),
                                  B("b", 1),
                                  B("x", 2),
                                  B("y", 3),
                                  B("leftshoulder", 4),
                                  B("rightshoulder", 5),
                                  B("back", 8),
                                  B("start", 9),
                                  B("leftstick", 10),
                                  B("rightstick", 11),
                                  B("guide", 12),
                                  B("misc1", 13),
                                  HatPair("leftx", 8, 2),
                                  HatPair("lefty", 1, 4)};

// Ouya on macOS.
constexpr Fixed kOuyaMac[] = {B("a", 1),
                              B("b", 6),
                              B("x", 3),
                              B("y", 5),
                              B("leftshoulder", 7),
                              B("rightshoulder", 8),
                              B("lefttrigger", 15),
                              B("righttrigger", 16),
                              B("leftstick", 9),
                              B("rightstick", 10),
                              B("dpup", 11),
                              B("dpright", 14),
                              B("dpdown", 12),
                              B("dpleft", 13),
                              B("guide", 18),
                              None("back"),
                              None("start"),
                              None("leftx"),
                              None("lefty"),
                              None("rightx"),
                              None("righty")};

// An N64 adapter on macOS.
constexpr Fixed kN64Mac[] = {
    B("a", 3),      B("b", 5),     B("leftshoulder", 13), B("rightshoulder", 15), B("lefttrigger", 17),
    B("start", 19), B("dpup", 25), B("dpright", 27),      B("dpdown", 29),        B("dpleft", 31),
    A("leftx", 1),  A("lefty", 3), A("righty", 5),        A("rightx", 7, kRev),   None("righttrigger"),
    None("back")};

// NeoGeo Mini.
constexpr Fixed kNeoGeoMini[] = {B("a", 1), B("b", 0), B("x", 2), B("y", 3), B("back", 8), B("start", 9), TWL_HAT_DPAD};

// An N64-style pad: its C buttons are the right stick.
constexpr Fixed kN64[] = {B("a", 1),
                          B("b", 2),
                          B("start", 12),
                          B("leftshoulder", 4),
                          B("rightshoulder", 5),
                          B("lefttrigger", 6),
                          B("righttrigger", 7),
                          TWL_HAT_DPAD,
                          A("leftx", 0, kLimOnLinux),
                          A("lefty", 1, kLimOnLinux),
                          ButtonPair("rightx", 3, 8),
                          ButtonPair("righty", 9, 0)};

// A Mega Drive pad on a Saturn-type adapter.
constexpr Fixed kMegaDrive3[] = {B("a", 1),     B("b", 0),    B("righttrigger", 5), B("back", 7),
                                 B("start", 9), TWL_HAT_DPAD, B("guide", 12)};
// The three-button table with x, y and the right shoulder added on raws 6, 2 and 4; the controls
// the two share read the same raws, so a change to one of those belongs in both.
constexpr Fixed kMegaDrive6[] = {
    B("a", 1),    B("b", 0),     B("x", 6),    B("y", 2),     B("rightshoulder", 4), B("righttrigger", 5),
    B("back", 7), B("start", 9), TWL_HAT_DPAD, B("guide", 12)};

// HID devices on Linux.
constexpr Fixed kHidJoyConLeft[] = {B("a", 9),
                                    B("b", 8),
                                    B("x", 7),
                                    B("y", 10),
                                    B("leftshoulder", 2),
                                    B("rightshoulder", 4),
                                    B("back", 5),
                                    B("start", 0),
                                    B("leftstick", 6),
                                    A("leftx", 1, kLim),
                                    A("lefty", 0, kLim | kRev)};
// Both single Joy-Con tables swap the stick's axes, leftx on 1 and lefty on 0, but reverse
// opposite ones: leftx here, lefty on the left one. With a reversed axis changing sign, these are
// quarter turns in opposite directions.
constexpr Fixed kHidJoyConRight[] = {B("a", 1),
                                     B("b", 2),
                                     B("x", 0),
                                     B("y", 3),
                                     B("back", 9),
                                     B("start", 8),
                                     B("leftshoulder", 4),
                                     B("rightshoulder", 6),
                                     B("leftstick", 10),
                                     A("leftx", 1, kLim | kRev),
                                     A("lefty", 0, kLim)};
constexpr Fixed kHidAtariVcs[] = {B("a", 0), B("b", 1), B("back", 2), B("start", 3), TWL_HAT_DPAD, B("guide", 4)};
// Everything is a button here, the d-pad included, and no stick gets an entry. The left trigger is
// button 1, so it has no analogue range.
constexpr Fixed kHidWiiRemote[] = {B("dpleft", 5), B("dpdown", 6), B("dpup", 7),         B("dpright", 8),
                                   B("a", 9),      B("b", 10),     B("leftshoulder", 0), B("lefttrigger", 1),
                                   B("back", 4),   B("start", 3),  B("guide", 2)};
// The d-pad buttons do not run in the table's order: down is 14 and right is 13. Sorting these
// numbers would exchange the two directions.
constexpr Fixed kHidWiiClassic[] = {B("dpup", 11),
                                    B("dpleft", 12),
                                    B("dpdown", 14),
                                    B("dpright", 13),
                                    B("a", 1),
                                    B("b", 0),
                                    B("x", 3),
                                    B("y", 2),
                                    B("leftshoulder", 4),
                                    B("rightshoulder", 5),
                                    B("lefttrigger", 6),
                                    B("righttrigger", 7),
                                    B("back", 10),
                                    B("start", 9),
                                    B("guide", 8)};

// Nintendo devices on Android.
constexpr Fixed kAndroidSwitchPro[] = {B("a", 0),
                                       B("b", 1),
                                       B("x", 2),
                                       B("y", 3),
                                       B("leftshoulder", 9),
                                       B("rightshoulder", 10),
                                       B("lefttrigger", 17),
                                       B("righttrigger", 18),
                                       B("leftstick", 7),
                                       B("rightstick", 8),
                                       B("back", 14),
                                       B("start", 6),
                                       TWL_HAT_DPAD,
                                       A("leftx", 0),
                                       A("lefty", 1),
                                       A("rightx", 2),
                                       A("righty", 3),
                                       B("misc1", 5)};
// Reads the stick as the Linux table for the right Joy-Con does, axis 1 reversed for leftx and
// axis 0 for lefty, but without a limited range. Raw numbers do not carry over between devices: 17
// is the right shoulder here and the left trigger on the Pro Controller above.
constexpr Fixed kAndroidJoyConRight[] = {
    B("a", 1),    B("b", 2),     B("x", 0),         B("y", 3),           B("leftshoulder", 9), B("rightshoulder", 17),
    B("back", 5), B("start", 6), B("leftstick", 8), A("leftx", 1, kRev), A("lefty", 0)};

// The Switch family on iOS and platform 20.
constexpr Fixed kSwitchFamilyPair[] = {B("a", 1),
                                       B("b", 0),
                                       B("x", 3),
                                       B("y", 2),
                                       B("leftshoulder", 4),
                                       B("rightshoulder", 5),
                                       B("lefttrigger", 21),
                                       B("righttrigger", 22),
                                       B("back", 25),
                                       B("start", 6),
                                       B("leftstick", 24),
                                       B("rightstick", 23),
                                       B("dpup", 7),
                                       B("dpdown", 8),
                                       B("dpleft", 9),
                                       B("dpright", 10),
                                       A("leftx", 0),
                                       A("lefty", 1),
                                       A("rightx", 2),
                                       A("righty", 3)};
// The stick arrives as four buttons, so each axis is a pair: 9 and 10 for leftx, 7 and 8 for
// lefty. The pair table above reads the same four raws as the d-pad. Start is made as an entry
// that reads nothing.
constexpr Fixed kSwitchFamilySingle[] = {B("a", 0),
                                         B("b", 2),
                                         B("x", 1),
                                         B("y", 3),
                                         B("leftshoulder", 4),
                                         B("rightshoulder", 5),
                                         B("back", 6),
                                         None("start"),
                                         ButtonPair("leftx", 9, 10),
                                         ButtonPair("lefty", 7, 8)};

// The corrections of a parsed mapping.
constexpr Fixed kHatDpad[] = {TWL_HAT_DPAD};
constexpr Fixed kPs4Touchpad[] = {B("touchpad", 13)};
// The raw number for Windows and Linux; on macOS kOuyaMac already gives the guide button as 18, so
// the correction is not applied there.
constexpr Fixed kOuyaGuide[] = {B("guide", 15)};

#undef TWL_HAT_DPAD

inline const Value& kRawJoyConLeft = "SwitchJoyConLeft"_s;
inline const Value& kRawJoyConRight = "SwitchJoyConRight"_s;

// Shared by MapSwitch, where it removes controls, and MapSwitchFamily, where it selects the table.
// It goes by the raw type alone, so that has to be set on the gamepad first.
bool IsSingleJoyCon(PTObjectBase* self)
{
    return Is(self, n_raw_type, kRawJoyConLeft) || Is(self, n_raw_type, kRawJoyConRight);
}

// Whether the entries under the constants exist and read the raws, in order.
bool EntriesRead(PTObjectBase* self, PTObjectBase* other, std::initializer_list<std::pair<double, double>> wanted)
{
    // Stops at the first entry that is absent or reads another raw. The undefined test comes first
    // so that raw is never fetched from an entry that is not there. An empty list would give true.
    for (const auto& [gp, raw] : wanted) {
        const Value entry = MappingEntry(self, other, Real(gp));
        if (entry.IsUndefined() || !QuietEqual(Get(entry, n_raw), Real(raw))) return false;
    }
    return true;
}

} // namespace

namespace inputlib {

// Makes the whole Switch mapping without testing the platform, which is left to the caller. A
// single Joy-Con skips the d-pad and back tables and takes the short shoulder table; the face
// buttons and both sticks are made in either case.
void MapSwitch(PTObjectBase* self, PTObjectBase* other)
{
    const bool single = IsSingleJoyCon(self);
    if (!single) MakeEntries(self, other, kSwitchDpad);
    if (single)
        MakeEntries(self, other, kJoyConShoulders);
    else
        MakeEntries(self, other, kSwitchShoulders);
    MakeEntries(self, other, kSwitchFace);
    if (!single) MakeEntries(self, other, kSwitchBack);
    MakeEntries(self, other, kSwitchSticks);
}

// Makes the console mapping in a fixed order: front controls, triggers, then the rest. The
// triggers sit in tables of their own because they are the one part that differs between the
// PlayStations and the other consoles.
void MapConsole(PTObjectBase* self, PTObjectBase* other)
{
    MakeEntries(self, other, kConsoleFront);
    if (OsTypeIs(kOsPs4, kOsPs5))
        MakeEntries(self, other, kPlayStationTriggers);
    else
        MakeEntries(self, other, kConsoleTriggers);
    MakeEntries(self, other, kConsoleRest);
}

// Makes its single table unconditionally, so the caller must already have decided that this
// platform applies.
void MapPlatform24(PTObjectBase* self, PTObjectBase* other)
{
    MakeEntries(self, other, kPlatform24);
}

// Tries the device overrides from top to bottom and stops at the first that applies. True means
// that a full table has been made; false means that nothing was written to the gamepad, so the
// caller can go on to another source. The order is part of the behaviour: an XInput pad returns
// before its ids or raw type are looked at.
bool MapDeviceOverride(PTObjectBase* self, PTObjectBase* other)
{
    const Value index = Get(self, n_index);
    const Value xinput = Get(self, n_xinput);
    // XInput.
    if (!xinput.IsUndefined() && bool(xinput)) {
        // The entries must be made before the loop below, which looks up the two trigger entries
        // to give them their scale.
        MakeEntries(self, other, kXInput);
        // Any defined handle counts; its value is not used. It decides both the starting scale and
        // whether scale_trigger is set.
        const bool steam = !Get(self, n___steam_handle).IsUndefined();
        for (double trigger : {gp_shoulderlb, gp_shoulderrb})
            Set(MappingEntry(self, other, Real(trigger)), n_scale,
                Real(steam ? kFullTriggerScale : kXInputTriggerScale));
        // Set on the gamepad, not on the trigger entries, and only when they start at the lower
        // scale of 63. With a Steam handle they have 255 from the start, and the flag is left
        // untouched.
        if (!steam) Set(self, n_scale_trigger, Bool(true));
        return true;
    }
    // Reads the live axis value at the moment of the call. The Xbox One test uses it last in its
    // chain, so the device is not queried unless the platform, ids and button count already match.
    const auto axis = [&](double raw) { return Call(f_gamepad_axis_value, self, other, index, Real(raw)); };
    // A guessed raw type is too weak a ground for several overrides below, which require this to
    // be false. The tests for the Ouya and for the HID devices do not look at it.
    const bool guessed = bool(Get(self, n_guessed_type));
    // An Xbox One Wireless pad without trigger data.
    if (OsTypeIs(kOsWindows) && Is(self, n_vendor, "5e04"_s) &&
        (Is(self, n_product, "e002"_s) || Is(self, n_product, "fd02"_s)) && IsNumber(self, n_button_count, 17) &&
        axis(1) == axis(2) && axis(4) == axis(5)) {
        // Reached when axes 2 and 5 show the same values as axes 1 and 4. The table reads the
        // sticks from axes 0, 1, 3 and 4 and gives the triggers entries that read nothing.
        ReportTrace(self, other, kXboxOneAlternate);
        MakeEntries(self, other, kXboxOneWireless);
        return true;
    }
    // MFi.
    if (Is(self, n_raw_type, "AppleController"_s) && !guessed && OsTypeIs(kOsWindows)) {
        ReportTrace(self, other, kSettingMfi);
        MakeEntries(self, other, kMfi);
        return true;
    }
    // macOS without a runner mapping.
    if (IsNumber(self, n_button_count, 22) && IsNumber(self, n_axis_count, 6) && IsNumber(self, n_hat_count, 0) &&
        QuietEqual(Call(f_gamepad_get_mapping, self, other, index), kNoMapping) && OsTypeIs(kOsMacOs)) {
        ReportTrace(self, other, kOverridingNoMappingOnMac);
        MakeEntries(self, other, kMacUnmapped);
        return true;
    }
    // A Joy-Con reported as a Switch Pro Controller.
    if (Is(self, n_vendor, kVendorNintendo) && Is(self, n_product, kProductSwitchPro) &&
        ((OsTypeIs(kOsWindows) && IsNumber(self, n_button_count, 16) && IsNumber(self, n_axis_count, 4) &&
          IsNumber(self, n_hat_count, 1)) ||
         (OsTypeIs(kOsMacOs) && IsNumber(self, n_button_count, 24) && IsNumber(self, n_axis_count, 10) &&
          IsNumber(self, n_hat_count, 1)))) {
        // The ids are those of a Pro Controller, so the control counts decide: 16 buttons, 4 axes
        // and 1 hat on Windows, or 24, 10 and 1 on macOS. Any other combination falls through to
        // the later tests.
        ReportTrace(self, other, kProToJoyCon);
        MakeEntries(self, other, kJoyConAsPro);
        return true;
    }
    // Ouya on macOS.
    if (Is(self, n_raw_type, kRawOuya) && OsTypeIs(kOsMacOs)) {
        ReportTrace(self, other, kSettingOuya);
        MakeEntries(self, other, kOuyaMac);
        return true;
    }
    // An N64 adapter on macOS.
    if (Is(self, n_vendor, "8f0e"_s) && Is(self, n_product, "1330"_s) && Is(self, n_raw_type, kRawCommunityN64) &&
        !guessed && OsTypeIs(kOsMacOs)) {
        ReportTrace(self, other, kOverridingToN64);
        MakeEntries(self, other, kN64Mac);
        return true;
    }
    // NeoGeo Mini.
    if (Is(self, n_raw_type, "CommunityNeoGeoMini"_s) && !guessed && OsTypeIs(kOsWindows, kOsLinux)) {
        ReportTrace(self, other, kOverridingToNeoGeoMini);
        MakeEntries(self, other, kNeoGeoMini);
        return true;
    }
    // An N64-style pad.
    if (Is(self, n_vendor, "6325"_s) && Is(self, n_product, "7505"_s) && Is(self, n_raw_type, kRawCommunityN64) &&
        !guessed && OsTypeIs(kOsWindows, kOsLinux)) {
        ReportTrace(self, other, kOverridingToN64);
        MakeEntries(self, other, kN64);
        return true;
    }
    // A Mega Drive pad on a Saturn-type adapter, by its description.
    if (Is(self, n_vendor, kVendorNintendo) && Is(self, n_product, "1720"_s) &&
        Is(self, n_raw_type, "CommunitySaturn"_s) && !guessed && OsTypeIs(kOsLinux)) {
        // Both pads share the vendor, product and raw type tested above, so the description is
        // what tells three buttons from six. If it holds neither text, no entry is made and the
        // later tests continue.
        const Value description = Get(self, n_description);
        if (Call(twl_Script___input_string_contains, self, other, description, "Genesis 3btn"_s)) {
            ReportTrace(self, other, kOverridingToMegaDrive3);
            MakeEntries(self, other, kMegaDrive3);
            return true;
        }
        if (Call(twl_Script___input_string_contains, self, other, description, "Genesis 6btn"_s)) {
            ReportTrace(self, other, kOverridingToMegaDrive6);
            MakeEntries(self, other, kMegaDrive6);
            return true;
        }
    }
    // HID devices on Linux.
    if (OsTypeIs(kOsLinux)) {
        // A row of the Linux table below: the raw type to match, the message to report and the
        // function that makes the entries. The pointers are used only during this call.
        struct Hid {
            const Value* rawType;
            const Value* trace;
            // A function pointer is needed because the tables differ in length, which makes
            // MakeEntries a different function for each. The captureless lambdas below hide that
            // behind one signature.
            void (*make)(PTObjectBase*, PTObjectBase*);
        };
        static constexpr auto joyConLeft = [](PTObjectBase* s, PTObjectBase* o) { MakeEntries(s, o, kHidJoyConLeft); };
        static constexpr auto joyConRight = [](PTObjectBase* s, PTObjectBase* o) {
            MakeEntries(s, o, kHidJoyConRight);
        };
        static constexpr auto atari = [](PTObjectBase* s, PTObjectBase* o) { MakeEntries(s, o, kHidAtariVcs); };
        static constexpr auto wiiRemote = [](PTObjectBase* s, PTObjectBase* o) { MakeEntries(s, o, kHidWiiRemote); };
        static constexpr auto wiiClassic = [](PTObjectBase* s, PTObjectBase* o) { MakeEntries(s, o, kHidWiiClassic); };
        const Hid hids[] = {
            {&"HIDJoyConLeft"_s, &kOverridingToJoyConLeft, joyConLeft},
            {&"HIDJoyConRight"_s, &kOverridingToJoyConRight, joyConRight},
            {&"HIDAtariVCSClassic"_s, &kOverridingToAtariVcs, atari},
            {&kRawWiiRemote, &kOverridingToWiiRemote, wiiRemote},
            {&kRawWiiClassic, &kOverridingToWiiClassic, wiiClassic},
        };
        // A device matches at most one row, by its exact raw type, and the first match ends the
        // whole function. To add a device, add a table, a lambda and a row.
        for (const Hid& hid : hids) {
            if (!Is(self, n_raw_type, *hid.rawType)) continue;
            ReportTrace(self, other, *hid.trace);
            hid.make(self, other);
            return true;
        }
    }
    // Nintendo devices on Android.
    if (Is(self, n_guid, "4e696e74656e646f2053776974636820"_s) && OsTypeIs(kOsAndroid)) {
        // Two devices share the guid tested above, so the description must match exactly to tell
        // them apart. Unlike most overrides, these two report no trace. Another description falls
        // through to false.
        if (Is(self, n_description, "Nintendo Switch Pro Controller"_s)) {
            MakeEntries(self, other, kAndroidSwitchPro);
            return true;
        }
        if (Is(self, n_description, "Nintendo Switch Right Joy-Con"_s)) {
            MakeEntries(self, other, kAndroidJoyConRight);
            return true;
        }
    }
    // No table was made on any path that gets here, even where an outer test matched and its inner
    // description test did not.
    return false;
}

// Chooses by raw type between the full layout and the single Joy-Con layout. Any other raw type
// makes no entries, and as nothing is returned, the caller is not told.
void MapSwitchFamily(PTObjectBase* self, PTObjectBase* other)
{
    if (Is(self, n_raw_type, "SwitchJoyConPair"_s) || Is(self, n_raw_type, "CommunityLikeSwitch"_s))
        MakeEntries(self, other, kSwitchFamilyPair);
    else if (IsSingleJoyCon(self))
        MakeEntries(self, other, kSwitchFamilySingle);
}

// Applies three independent corrections to a mapping that has already been parsed; each has its
// own platform test. The first two also check what the entries read now, so a definition that
// differs from the expected one is left as it is. In the first, up, down, left and right must read
// 11, 12, 13 and 14 before they are made again from hat 0.
void CorrectParsedMapping(PTObjectBase* self, PTObjectBase* other)
{
    // An Android d-pad reported as the buttons 11 to 14.
    if (OsTypeIs(kOsAndroid) && Get(self, n_hat_count) > Real(0) && Is(self, n_vendor, ""_s) &&
        Is(self, n_product, ""_s) &&
        EntriesRead(self, other, {{gp_padu, 11}, {gp_padd, 12}, {gp_padl, 13}, {gp_padr, 14}}))
        MakeEntries(self, other, kHatDpad);
    // A PS4 pad's touchpad button, which its definition leaves out.
    if (OsTypeIs(kOsWindows, kOsMacOs) && Is(self, n_simple_type, "ps4"_s) &&
        !Is(self, n_raw_type, "XInputPS4Controller"_s) && MappingEntry(self, other, Real(gp_touchpad)).IsUndefined()) {
        // Shifts the raws expected of the face buttons: normally 0, 1, 2 and 3, but 17, 18, 19 and
        // 20 on macOS when mac_cleared_mapping is set.
        const double offset = bool(Get(self, n_mac_cleared_mapping)) && OsTypeIs(kOsMacOs) ? 17 : 0;
        // The order is that of the raws, not of the constants: gp_face3 comes first, then
        // gp_face1, gp_face2 and gp_face4. All four must match before button 13 is taken as the
        // touchpad, and an existing touchpad entry has already ruled this out above.
        if (EntriesRead(self, other,
                        {{gp_face3, offset}, {gp_face1, offset + 1}, {gp_face2, offset + 2}, {gp_face4, offset + 3}}))
            MakeEntries(self, other, kPs4Touchpad);
    }
    // The Ouya's guide button.
    if (Is(self, n_raw_type, kRawOuya) && OsTypeIs(kOsWindows, kOsLinux)) MakeEntries(self, other, kOuyaGuide);
}

} // namespace inputlib
