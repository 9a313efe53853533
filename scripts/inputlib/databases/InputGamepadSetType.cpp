// Which controller a new gamepad is (__input_gamepad_set_type): fixed on the consoles; else XInput,
// the type table by vendor and product, or a guess from the description's keywords; then the
// device overrides; then the simple type of the raw one.

#include "inputlib/databases/InputDatabasesInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// Keyword rows of the guess, tested in order on the lower-cased description (row 1, 8BitDo, is
// refined by its own tests before these).
struct KeywordRow {
    const char* rawType;
    const char* keywords[5];
};
const KeywordRow kKeywordRows[] = {
    {"CommunitySNES", {"snes"}},
    {"CommunitySaturn", {"saturn"}},
    {"CommunityStadia", {"stadia"}},
    {"CommunityLuna", {"luna", "amazon game"}},
    {"CommunityOuya", {"ouya"}},
    {"SteamController", {"steam"}},
    {"PS5Controller", {"ps5", "dualsense"}},
    {"CommunityPS4", {"ps4", "dualshock 4", "sony interactive entertainment wireless controller"}},
    {"CommunityPSX", {"playstation", "ps1", "ps2", "ps3", "dualshock"}},
    {"CommunityLikeSwitch",
     {"for switch", "for nintendo switch", "switch controller", "switch pro controller", "lic pro controller"}},
    {"SwitchJoyConPair", {"joy-con (l/r)"}},
    {"SwitchJoyConLeft", {"joy-con (l)", "left joy-con"}},
    {"SwitchJoyConRight", {"joy-con (r)", "right joy-con"}},
    {"CommunityGameCube", {"gamecube"}},
    {"CommunityXBoxOne", {"xbox elite", "xbox wireless", "xbox one", "xbox bluetooth"}},
    {"CommunityXBox360", {"xbox 360", "xbox360", "logitech gamepad f"}},
    {"CommunityLikeXBox", {"xbox"}},
};

// The exact descriptions platform 24 reports for the pads it knows.
struct DescriptionRow {
    const char* description;
    const char* rawType;
    bool guessed;
};
const DescriptionRow kPlatform24Rows[] = {
    {"Pro Controller (", "SwitchProController", false},
    {"Joy-Con L+R (STA", "SwitchJoyConPair", false},
    {"Wireless Control", "CommunityPS4", true},
    {"Xbox 360 Control", "CommunityLikeXBox", true},
};

// The Nintendo Switch's descriptions of its own pads; any other is a pair of Joy-Cons.
const DescriptionRow kSwitchRows[] = {
    {"Handheld", "SwitchHandheld", false},
    {"Pro Controller", "SwitchProController", false},
    {"Joy-Con (L)", "SwitchJoyConLeft", false},
    {"Joy-Con (R)", "SwitchJoyConRight", false},
};

bool Contains(PTObjectBase* self, PTObjectBase* other, const Value& text, const char* keyword)
{
    return bool(Call(twl_Script___input_string_contains, self, other, text, String(keyword)));
}

bool ContainsAny(PTObjectBase* self, PTObjectBase* other, const Value& text, const char* const* keywords, size_t count)
{
    for (size_t i = 0; i < count && keywords[i] != nullptr; ++i)
        if (Contains(self, other, text, keywords[i])) return true;
    return false;
}

bool CountsAre(const Value& gamepad, double buttons, double axes, double hats)
{
    return Get(gamepad, n_button_count) == Real(buttons) && Get(gamepad, n_axis_count) == Real(axes) &&
           Get(gamepad, n_hat_count) == Real(hats);
}

void SetType(PTObjectBase* self, const Value& rawType, bool guessed)
{
    Set(self, n_raw_type, rawType);
    Set(self, n_guessed_type, Bool(guessed));
}

// Whether the runner's GUID of slot index + 1, or else of slot index - 1, holds both texts.
bool NeighbourGuidHolds(PTObjectBase* self, PTObjectBase* other, const char* first, const char* second)
{
    const Value index = Get(self, n_index);
    for (const Value& slot : {index + Real(1), index - Real(1)}) {
        const Value guid = Call(f_gamepad_get_guid, self, other, slot);
        if (Contains(self, other, guid, first) && Contains(self, other, guid, second)) return true;
    }
    return false;
}

// The first connected slot from start - 1 down to last, or last when none is.
Value SearchBelow(PTObjectBase* self, PTObjectBase* other, const Value& start, const Value& last)
{
    for (Value slot = start - Real(1); slot >= last; slot -= Real(1))
        if (Call(twl_Script_input_gamepad_is_connected, self, other, slot)) return slot;
    return last;
}

// The raw type of the gamepad in a slot; a slot that holds none has no type, and so matches no
// rule (its raw type would not be there to read).
Value RawTypeIn(PTObjectBase* self, PTObjectBase* other, const Value& slot)
{
    const Value gamepad = GamepadInSlot(self, other, slot);
    return gamepad.IsUndefined() ? Undefined() : Get(gamepad, n_raw_type);
}

void TraceOverride(PTObjectBase* self, PTObjectBase* other, const Value& slot, const Value& rawType)
{
    ReportTrace(self, other, kOverridingController, slot, kTypeToQuote, rawType, kQuote);
}

} // namespace

//   1 function __input_gamepad_set_type() {
//   2     static _search_below = function(_slot, _last) { for (var _i = _slot - 1; _i >= _last; --_i) if (input_gamepad_is_connected(_i)) return _i; return _last; };
//   3     static _neighbour_holds = function(_a, _b) { <gamepad_get_guid(index + 1) holds _a and _b, or else gamepad_get_guid(index - 1) does> };
//   4     if (os_type == os_switch) {
//   5         switch (description) { <"Handheld", "Pro Controller", "Joy-Con (L)", "Joy-Con (R)" give their raw types>; default: raw_type = "SwitchJoyConPair"; }
//   6         guessed_type = false;
//   7     } else if (os_type == os_ps4) { raw_type = "PS4Controller"; guessed_type = false;
//   8     } else if (os_type == os_ps5) { raw_type = "PS5Controller"; guessed_type = false;
//   9     } else if ((os_type == os_xboxone) || (os_type == os_xboxseriesxs)) { raw_type = "XBoxOneController"; guessed_type = false;
//  10     } else {
//  11         if (os_type == 24) switch (description) { <the four exact descriptions give their raw types and guesses> }
//  12         if (raw_type == undefined) {
//  13             var _vid_pid_missing = ((vendor + product) == "");
//  14             if (xinput == true) {
//  15                 raw_type = "CommunityLikeXBox"; guessed_type = true;
//  16             } else if (variable_struct_exists(global.__input_raw_type_dictionary, vendor + product)) {
//  17                 raw_type = variable_struct_get(global.__input_raw_type_dictionary, vendor + product); guessed_type = false;
//  18             } else {
//  19                 guessed_type = true;
//  20                 if (_vid_pid_missing) __input_trace("Warning! VID+PID not found. Guessing controller type based on description = \"", description, "\"");
//  21                 else __input_trace("Warning! VID+PID \"", vendor, product, "\" not found in raw type database. Guessing controller type based on description = \"", description, "\"");
//  22                 var _desc = string_lower(description);
//  23                 if (__input_string_contains(_desc, "8bitdo")) {
//  24                     raw_type = "Community8BitDo";
//  25                     if (__input_string_contains(_desc, "ultimate", "zero") && !__input_string_contains(_desc, "zero 2")) raw_type = "CommunityLikeXBox";
//  26                     else if (__input_string_contains(_desc, " s30", " m30")) raw_type = "CommunitySaturn";
//  27                     else if (__input_string_contains(_desc, " p30")) raw_type = "CommunityPSX";
//  28                 } else if <rows "snes" to "xbox", each __input_string_contains(_desc, <its keywords>)> raw_type = <its raw type>;
//  29                 else if (__input_string_contains(_desc, "nimbus", "horipad ultimate", "mfi") || (os_type == os_ios) || (os_type == 20)) raw_type = "AppleController";
//  30                 else raw_type = "Unknown";
//  31             }
//  32             if ((vendor == "0d00") && (product == "0000") && (button_count == 15) && (axis_count == 4) && (hat_count == 0) && (os_type == os_windows)) {
//  33                 __input_trace("Overriding controller ", index, " type to MFi");
//  34                 description = "MFi Extended"; raw_type = "AppleController"; guessed_type = false;
//  35             } else if ((vendor == "6325") && (product == "7505") && (os_type == os_windows)) {
//  36                 if ((button_count == 17) && (hat_count == 0)) {
//  37                     __input_trace("Overriding controller ", index, " type to NeoGeo Mini");
//  38                     description = "NeoGeo Mini"; raw_type = "CommunityNeoGeoMini"; guessed_type = false;
//  39                 } else if ((button_count == 13) && (hat_count == 1)) {
//  40                     __input_trace("Overriding controller ", index, " type to N64");
//  41                     description = "N64"; raw_type = "CommunityN64"; guessed_type = false;
//  42                 }
//  43             } else if (((vendor == "8f0e") && (product == "1330") && (os_type == os_macosx) && (hat_count == 2))
//  44                     || (((os_type == os_windows) || (os_type == os_linux)) && (button_count == 25) && (axis_count == 6) && (hat_count == 0) && _neighbour_holds("8f0e", "1330"))
//  45                     || (((vendor == "d620") || (product == "10a7")) && (hat_count == 0) && (os_type == os_windows) && _neighbour_holds("d620", "10a7"))) {
//  46                 __input_trace("Overriding controller ", index, " type to N64");
//  47                 description = "N64 Adapter"; raw_type = "CommunityN64"; guessed_type = false;
//  48             } else if ((button_count == 11) && (axis_count == 2) && (hat_count == 0) && (os_type == os_linux)) {
//  49                 if (guid == "050000007e0500000620000001800000") { raw_type = "HIDJoyConLeft"; guessed_type = false; }
//  50                 else if (_vid_pid_missing) { raw_type = "HIDJoyConRight"; guessed_type = true; }
//  51             } else if (_vid_pid_missing && (axis_count == 1) && (button_count == 5) && (hat_count == 1) && (os_type == os_linux)) {
//  52                 raw_type = "HIDAtariVCSClassic"; guessed_type = true;
//  53             } else if (os_type == os_linux) {
//  54                 var _wii_type = undefined;
//  55                 if ((button_count == 11) && (axis_count == 0) && (hat_count == 0) && (index > 1)) _wii_type = "HIDWiiRemote";
//  56                 else if ((button_count == 0) && (axis_count == 3) && (hat_count == 0) && (index > 2)) _wii_type = "HIDWiiMotionPlus";
//  57                 else if ((button_count == 2) && (axis_count == 3) && (hat_count == 1) && (index > 2)) _wii_type = "HIDWiiNunchuk";
//  58                 else if ((button_count == 15) && (axis_count == 0) && (hat_count == 3) && (index > 2)) _wii_type = "HIDWiiClassic";
//  59                 if ((_wii_type == "HIDWiiMotionPlus") || (_wii_type == "HIDWiiNunchuk") || (_wii_type == "HIDWiiClassic")) {
//  60                     var _parent = global.__input_gamepads[_search_below(index, 0)];
//  61                     var _parent_type = is_struct(_parent) ? _parent.raw_type : undefined;
//  62                     if ((_parent_type == "HIDWiiRemote") || (_parent_type == "HIDWiiMotionPlus")) {
//  63                         __input_trace("Overriding controller ", index, " type to \"", _wii_type, "\"");
//  64                         if (_wii_type == "HIDWiiClassic") description = "Nintendo Wii Classic Controller";
//  65                         raw_type = _wii_type; guessed_type = true;
//  66                     }
//  67                 } else if (_wii_type == "HIDWiiRemote") {
//  68                     var _ir = _search_below(index, 0);
//  69                     var _ir_pad = (_ir >= 1) ? global.__input_gamepads[_ir] : undefined;
//  70                     if (is_struct(_ir_pad) && (_ir_pad.hat_count == 4) && (_ir_pad.button_count == 0) && (_ir_pad.axis_count == 0)) {
//  71                         var _imu = _search_below(_ir, -1);
//  72                         var _imu_pad = (_imu >= 0) ? global.__input_gamepads[_imu] : undefined;
//  73                         if (is_struct(_imu_pad) && (_imu_pad.axis_count == 3) && (_imu_pad.button_count == 0) && (_imu_pad.hat_count == 0)) {
//  74                             __input_trace("Overriding controller ", _imu, " type to \"HIDWiiRemoteIMU\"");
//  75                             with (_imu_pad) { raw_type = "HIDWiiRemoteIMU"; guessed_type = true; __input_gamepad_set_blacklist(); __input_gamepad_set_mapping(); }
//  76                             __input_trace("Overriding controller ", _ir, " type to \"HIDWiiRemoteIRSensor\"");
//  77                             with (_ir_pad) { raw_type = "HIDWiiRemoteIRSensor"; guessed_type = true; __input_gamepad_set_blacklist(); __input_gamepad_set_mapping(); }
//  78                             __input_trace("Overriding controller ", index, " type to \"HIDWiiRemote\"");
//  79                             description = "Nintendo Wii Remote"; raw_type = "HIDWiiRemote"; guessed_type = true;
//  80                         }
//  81                     }
//  82                 }
//  83             }
//  84         }
//  85     }
//  86     if (variable_struct_exists(global.__input_simple_type_lookup, raw_type)) simple_type = variable_struct_get(global.__input_simple_type_lookup, raw_type);
//  87     else { __input_trace("Warning! Raw type \"", raw_type, "\" not found in lookup table, setting simple type to \"unknown\""); simple_type = "unknown"; }
//  88 }
TWL_SCRIPT(__input_gamepad_set_type)
{
    const Value description = Get(self, n_description);
    frame.Line(4);
    if (OsTypeIs(kOsSwitch)) {
        frame.Line(5);
        Value rawType = String("SwitchJoyConPair");
        for (const DescriptionRow& row : kSwitchRows)
            if (description == String(row.description)) {
                rawType = String(row.rawType);
                break;
            }
        Set(self, n_raw_type, rawType);
        frame.Line(6);
        Set(self, n_guessed_type, Bool(false));
    } else if (frame.Line(7), OsTypeIs(kOsPs4)) {
        SetType(self, String("PS4Controller"), false);
    } else if (frame.Line(8), OsTypeIs(kOsPs5)) {
        SetType(self, String("PS5Controller"), false);
    } else if (frame.Line(9), OsTypeIs(kOsXboxOne, kOsXboxSeries)) {
        SetType(self, String("XBoxOneController"), false);
    } else {
        frame.Line(11);
        if (OsTypeIs(kOsNoIdentifiers))
            for (const DescriptionRow& row : kPlatform24Rows)
                if (description == String(row.description)) {
                    SetType(self, String(row.rawType), row.guessed);
                    break;
                }
        frame.Line(12);
        if (Get(self, n_raw_type).IsUndefined()) {
            const Value vendor = Get(self, n_vendor);
            const Value product = Get(self, n_product);
            const Value buttons = Get(self, n_button_count);
            const Value axes = Get(self, n_axis_count);
            const Value hats = Get(self, n_hat_count);
            const Value index = Get(self, n_index);
            frame.Line(13);
            const bool vidPidMissing = vendor + product == ""_s;
            frame.Line(14);
            const Value rawTypes = GetGlobal(n___input_raw_type_dictionary);
            if (Get(self, n_xinput) == Bool(true)) {
                frame.Line(15);
                SetType(self, kRawCommunityLikeXBox, true);
            } else if (frame.Line(16), Call(f_variable_struct_exists, self, other, rawTypes, vendor + product)) {
                frame.Line(17);
                SetType(self, Call(f_variable_struct_get, self, other, rawTypes, vendor + product), false);
            } else {
                frame.Line(19);
                Set(self, n_guessed_type, Bool(true));
                frame.Line(20);
                if (vidPidMissing) {
                    ReportTrace(self, other, kVidPidNotFound, description, kQuote);
                } else {
                    frame.Line(21);
                    ReportTrace(self, other, kVidPidQuoteOpen, vendor, product, kNotInRawTypeDatabase, description,
                                kQuote);
                }
                frame.Line(22);
                const Value desc = Call(f_string_lower, self, other, description);
                frame.Line(23);
                Value rawType = Undefined();
                if (Contains(self, other, desc, "8bitdo")) {
                    frame.Line(24);
                    rawType = String("Community8BitDo");
                    frame.Line(25);
                    if ((Contains(self, other, desc, "ultimate") || Contains(self, other, desc, "zero")) &&
                        !Contains(self, other, desc, "zero 2"))
                        rawType = kRawCommunityLikeXBox;
                    else if (frame.Line(26), Contains(self, other, desc, " s30") || Contains(self, other, desc, " m30"))
                        rawType = String("CommunitySaturn");
                    else if (frame.Line(27), Contains(self, other, desc, " p30"))
                        rawType = String("CommunityPSX");
                } else {
                    frame.Line(28);
                    for (const KeywordRow& row : kKeywordRows)
                        if (ContainsAny(self, other, desc, row.keywords, std::size(row.keywords))) {
                            rawType = String(row.rawType);
                            break;
                        }
                    if (rawType.IsUndefined()) {
                        frame.Line(29);
                        if (Contains(self, other, desc, "nimbus") || Contains(self, other, desc, "horipad ultimate") ||
                            Contains(self, other, desc, "mfi") || OsTypeIs(kOsIos, kOs20)) {
                            rawType = String("AppleController");
                        } else {
                            frame.Line(30);
                            rawType = String("Unknown");
                        }
                    }
                }
                Set(self, n_raw_type, rawType);
            }
            frame.Line(32);
            if (vendor == "0d00"_s && product == kNoId && CountsAre(Object(self), 15, 4, 0) && OsTypeIs(kOsWindows)) {
                frame.Line(33);
                ReportTrace(self, other, kOverridingController, index, kTypeToMfi);
                frame.Line(34);
                Set(self, n_description, "MFi Extended"_s);
                SetType(self, String("AppleController"), false);
            } else if (frame.Line(35), vendor == "6325"_s && product == "7505"_s && OsTypeIs(kOsWindows)) {
                frame.Line(36);
                if (buttons == Real(17) && hats == Real(0)) {
                    frame.Line(37);
                    ReportTrace(self, other, kOverridingController, index, kTypeToNeoGeoMini);
                    frame.Line(38);
                    Set(self, n_description, "NeoGeo Mini"_s);
                    SetType(self, String("CommunityNeoGeoMini"), false);
                } else if (frame.Line(39), buttons == Real(13) && hats == Real(1)) {
                    frame.Line(40);
                    ReportTrace(self, other, kOverridingController, index, kTypeToN64);
                    frame.Line(41);
                    Set(self, n_description, "N64"_s);
                    SetType(self, kRawCommunityN64, false);
                }
            } else if (frame.Line(43),
                       (vendor == "8f0e"_s && product == "1330"_s && OsTypeIs(kOsMacOs) && hats == Real(2)) ||
                           (OsTypeIs(kOsWindows, kOsLinux) && CountsAre(Object(self), 25, 6, 0) &&
                            NeighbourGuidHolds(self, other, "8f0e", "1330")) ||
                           ((vendor == "d620"_s || product == "10a7"_s) && hats == Real(0) && OsTypeIs(kOsWindows) &&
                            NeighbourGuidHolds(self, other, "d620", "10a7"))) {
                frame.Line(46);
                ReportTrace(self, other, kOverridingController, index, kTypeToN64);
                frame.Line(47);
                Set(self, n_description, "N64 Adapter"_s);
                SetType(self, kRawCommunityN64, false);
            } else if (frame.Line(48), CountsAre(Object(self), 11, 2, 0) && OsTypeIs(kOsLinux)) {
                frame.Line(49);
                if (Get(self, n_guid) == kJoyConLeftGuid)
                    SetType(self, String("HIDJoyConLeft"), false);
                else if (frame.Line(50), vidPidMissing)
                    SetType(self, String("HIDJoyConRight"), true);
            } else if (frame.Line(51), vidPidMissing && CountsAre(Object(self), 5, 1, 1) && OsTypeIs(kOsLinux)) {
                frame.Line(52);
                SetType(self, String("HIDAtariVCSClassic"), true);
            } else if (frame.Line(53), OsTypeIs(kOsLinux)) {
                frame.Line(54);
                Value wiiType = Undefined();
                const Value pad = Object(self);
                frame.Line(55);
                if (CountsAre(pad, 11, 0, 0) && index > Real(1))
                    wiiType = kRawWiiRemote;
                else if (frame.Line(56), CountsAre(pad, 0, 3, 0) && index > Real(2))
                    wiiType = kRawWiiMotionPlus;
                else if (frame.Line(57), CountsAre(pad, 2, 3, 1) && index > Real(2))
                    wiiType = kRawWiiNunchuk;
                else if (frame.Line(58), CountsAre(pad, 15, 0, 3) && index > Real(2))
                    wiiType = kRawWiiClassic;
                frame.Line(59);
                if (wiiType == kRawWiiMotionPlus || wiiType == kRawWiiNunchuk || wiiType == kRawWiiClassic) {
                    frame.Line(60);
                    const Value parentSlot = SearchBelow(self, other, index, Real(0));
                    frame.Line(61);
                    const Value parentType = RawTypeIn(self, other, parentSlot);
                    frame.Line(62);
                    if (parentType == kRawWiiRemote || parentType == kRawWiiMotionPlus) {
                        frame.Line(63);
                        TraceOverride(self, other, index, wiiType);
                        frame.Line(64);
                        if (wiiType == kRawWiiClassic) Set(self, n_description, "Nintendo Wii Classic Controller"_s);
                        frame.Line(65);
                        SetType(self, wiiType, true);
                    }
                } else if (frame.Line(67), wiiType == kRawWiiRemote) {
                    frame.Line(68);
                    const Value ir = SearchBelow(self, other, index, Real(0));
                    frame.Line(69);
                    const Value irPad = ir >= Real(1) ? GamepadInSlot(self, other, ir) : Undefined();
                    frame.Line(70);
                    if (!irPad.IsUndefined() && CountsAre(irPad, 0, 0, 4)) {
                        frame.Line(71);
                        const Value imu = SearchBelow(self, other, ir, Real(-1));
                        frame.Line(72);
                        const Value imuPad = imu >= Real(0) ? GamepadInSlot(self, other, imu) : Undefined();
                        frame.Line(73);
                        if (!imuPad.IsUndefined() && CountsAre(imuPad, 0, 3, 0)) {
                            const std::pair<const Value*, const Value*> subDevices[] = {{&imu, &imuPad}, {&ir, &irPad}};
                            const Value* subTypes[] = {&kRawWiiRemoteImu, &kRawWiiRemoteIrSensor};
                            for (int i = 0; i < 2; ++i) {
                                frame.Line(74 + 2 * i);
                                TraceOverride(self, other, *subDevices[i].first, *subTypes[i]);
                                frame.Line(75 + 2 * i);
                                With(*subDevices[i].second, self, other, [&] {
                                    SetType(self, *subTypes[i], true);
                                    Call(twl_Script___input_gamepad_set_blacklist, self, other);
                                    Call(twl_Script___input_gamepad_set_mapping, self, other);
                                });
                            }
                            frame.Line(78);
                            TraceOverride(self, other, index, kRawWiiRemote);
                            frame.Line(79);
                            Set(self, n_description, "Nintendo Wii Remote"_s);
                            SetType(self, kRawWiiRemote, true);
                        }
                    }
                }
            }
        }
    }
    frame.Line(86);
    const Value lookup = GetGlobal(n___input_simple_type_lookup);
    const Value rawType = Get(self, n_raw_type);
    if (Call(f_variable_struct_exists, self, other, lookup, rawType)) {
        Set(self, n_simple_type, Call(f_variable_struct_get, self, other, lookup, rawType));
    } else {
        frame.Line(87);
        ReportTrace(self, other, kRawTypeQuote, rawType, kNotInLookupTable);
        Set(self, n_simple_type, kSimpleUnknown);
    }
    return Undefined();
}
