// __input_system_tick: the library's per-frame update, run by its time source in the step's
// time-source stage (or by input_tick): the clock, pause and focus, the pointer in its three
// spaces (free or captured), the tap counter, the keyboard's stuck-key releases, Steam Input, the
// gamepad slots, the players' ticks, the two status records and the source mode's step, in that
// order. It raises nothing of its own; the callees' errors end it where they occur.
//
// The captured pointer is measured from the centre of what the cursor is put back to: in room
// space that is the view's centre, its position plus half its size, so that a scrolled camera's
// offset is not measured as movement every tick.

#include "inputlib/InputInternal.h"
#include "inputlib/system/InputPlatform.h"

using namespace twl;
using namespace inputlib;

namespace {

constexpr int32_t kSpaces = 3;
constexpr int32_t kSpaceRoom = 0;
constexpr int32_t kSpaceGui = 1;
constexpr int32_t kSpaceDevice = 2;
// Ticks after capture begins (or focus returns while capturing) that measure nothing.
constexpr double kCaptureWarmUp = 10;
// The first ticks leave the gamepad slots alone.
constexpr double kGamepadWarmUp = 10;

// The runner's key codes the release work-arounds name.
constexpr double vk_shift = 16;
constexpr double vk_control = 17;
constexpr double vk_alt = 18;
constexpr double vk_space = 32;
constexpr double vk_lmeta = 91;
constexpr double vk_rmeta = 92;
constexpr double vk_lshift = 160;
constexpr double vk_rshift = 161;
constexpr double vk_lcontrol = 162;
constexpr double vk_rcontrol = 163;
constexpr double vk_lalt = 164;
constexpr double vk_ralt = 165;

TWL_NAME(steam_input_run_frame);
TWL_NAME(steam_input_get_connected_controllers);

struct Point {
    Value x;
    Value y;
};

// Where the pointer device i is in a space; the device space on Windows is the display position
// less the window's.
Point PointerIn(int32_t space, const Value& i, PTObjectBase* self, PTObjectBase* other)
{
    if (space == kSpaceRoom) return {Call(f_device_mouse_x, self, other, i), Call(f_device_mouse_y, self, other, i)};
    if (space == kSpaceGui)
        return {Call(f_device_mouse_x_to_gui, self, other, i), Call(f_device_mouse_y_to_gui, self, other, i)};
    if (OsTypeIs(kOsWindows))
        return {Call(f_display_mouse_get_x, self, other) - Call(f_window_get_x, self, other),
                Call(f_display_mouse_get_y, self, other) - Call(f_window_get_y, self, other)};
    return {Call(f_device_mouse_raw_x, self, other, i), Call(f_device_mouse_raw_y, self, other, i)};
}

// The centre the captured cursor is measured from in a space.
Point CaptureCentre(int32_t space, PTObjectBase* self, PTObjectBase* other)
{
    const Value two = Real(2);
    if (space == kSpaceRoom) {
        if (GetGlobal(n_view_enabled) && GetGlobal(n_view_visible)) {
            const Value camera = GetGlobal(n_view_camera);
            return {Call(f_camera_get_view_x, self, other, camera) +
                        Call(f_camera_get_view_width, self, other, camera) / two,
                    Call(f_camera_get_view_y, self, other, camera) +
                        Call(f_camera_get_view_height, self, other, camera) / two};
        }
        return {GetGlobal(n_room_width) / two, GetGlobal(n_room_height) / two};
    }
    if (space == kSpaceGui)
        return {Call(f_display_get_gui_width, self, other) / two, Call(f_display_get_gui_height, self, other) / two};
    return {Call(f_window_get_width, self, other) / two, Call(f_window_get_height, self, other) / two};
}

// array[index] = value, in the array itself (the global or member that holds it keeps it).
void Store(PTObjectBase* self, PTObjectBase* other, const Value& array, int32_t index, const Value& value)
{
    Call(f_array_set, self, other, array, Real(index), value);
}

void ReleaseKeys(PTObjectBase* self, PTObjectBase* other, std::initializer_list<double> keys)
{
    for (double key : keys) Call(f_keyboard_key_release, self, other, Real(key));
}

bool Released(PTObjectBase* self, PTObjectBase* other, double key)
{
    return bool(Call(f_keyboard_check_released, self, other, Real(key)));
}

// One status record rebuilt in place: its arrays emptied, each index's code moved on from whether
// it is connected now (-1 and 1 for one tick, then 0 and 2), any_changed set last.
template <class Connected>
void RebuildStatus(PTObjectBase* self, PTObjectBase* other, const Value& record, const Name& codesMember, int32_t count,
                   Connected&& connected)
{
    bool changed = false;
    const Value connections = Get(record, n_new_connections);
    const Value disconnections = Get(record, n_new_disconnections);
    Call(f_array_resize, self, other, connections, Real(0));
    Call(f_array_resize, self, other, disconnections, Real(0));
    const Value codes = Get(record, codesMember);
    for (int32_t i = 0; i < count; ++i) {
        const Value old = codes.At(i);
        const Value index = Real(i);
        if (connected(index)) {
            if (old == Real(-1) || old == Real(0)) {
                changed = true;
                Store(self, other, codes, i, Int64(1));
                Call(f_array_push, self, other, connections, index);
            } else {
                Store(self, other, codes, i, Int64(2));
            }
        } else if (old == Real(1) || old == Real(2)) {
            changed = true;
            Store(self, other, codes, i, Int64(-1));
            Call(f_array_push, self, other, disconnections, index);
        } else {
            Store(self, other, codes, i, Int64(0));
        }
    }
    Set(record, n_any_changed, Bool(changed));
}

// The new-gamepad trace: its description and GUID each between double quotes, its counts.
void TraceNewGamepad(PTObjectBase* self, PTObjectBase* other, const Value& slot)
{
    ReportTrace(self, other, kNewGamepad, Call(f_gamepad_get_description, self, other, slot), kGuidPart,
                Call(f_gamepad_get_guid, self, other, slot), kButtonsPart,
                Call(f_gamepad_button_count, self, other, slot), kAxesPart,
                Call(f_gamepad_axis_count, self, other, slot), kHatsPart, Call(f_gamepad_hat_count, self, other, slot));
}

// Stage 10: the gamepad arrays grown to the runner's count, then every slot walked: a device gone
// loses its struct (motors stopped, its source taken from every player), one still there is
// ticked (or identified again), a new one gets a struct.
void TickGamepadSlots(Frame& frame, PTObjectBase* self, PTObjectBase* other, bool handlesChanged)
{
    frame.Line(78);
    const Value count = Call(f_gamepad_get_device_count, self, other);
    frame.Line(79);
    const Value gamepads = GetGlobal(n___input_gamepads);
    for (Value n = count - Call(f_array_length, self, other, gamepads); n > Real(0); n -= Real(1))
        Call(f_array_push, self, other, gamepads, Undefined());
    frame.Line(80);
    const Value sources = GetGlobal(n___input_source_gamepad);
    for (Value n = count - Call(f_array_length, self, other, sources); n > Real(0); n -= Real(1))
        Call(f_array_push, self, other, sources,
             New(twl_Script___input_class_source, self, other, Int64(kSourceGamepad),
                 Call(f_array_length, self, other, sources)));
    frame.Line(82);
    const int32_t slots = Call(f_array_length, self, other, gamepads).ToInt32();
    for (int32_t g = 0; g < slots; ++g) {
        const Value slot = Real(g);
        frame.Line(83);
        const Value gamepad = gamepads.At(g);
        frame.Line(84);
        if (Call(f_is_struct, self, other, gamepad)) {
            frame.Line(85);
            if (!Call(f_gamepad_is_connected, self, other, slot)) {
                frame.Line(86);
                ReportTrace(self, other, kGamepadCapital, slot, kDisconnected);
                frame.Line(87);
                Call(f_gamepad_set_vibration, self, other, Get(gamepad, n_index), Real(0), Real(0));
                frame.Line(88);
                Store(self, other, gamepads, g, Undefined());
                frame.Line(89);
                const Value source = sources.At(g);
                const Value players = GetGlobal(n___input_players);
                const int32_t playerCount = INPUT_MAX_PLAYERS().ToInt32();
                for (int32_t p = 0; p < playerCount; ++p) {
                    const Value player = players.At(p);
                    if (CallMember(player, n___source_contains, self, source)) {
                        ReportTrace(self, other, kPlayerCapital, Real(p), kGamepadDisconnected);
                        CallMember(player, n___source_remove, self, source);
                    }
                }
            } else if (frame.Line(90),
                       (OsTypeIs(kOsSwitch) &&
                        Get(gamepad, n_description) != Call(f_gamepad_get_description, self, other, slot)) ||
                           handlesChanged) {
                frame.Line(91);
                CallMember(gamepad, n_discover, self);
            } else {
                frame.Line(93);
                CallMember(gamepad, n_tick, self);
            }
        } else if (frame.Line(95), bool(Call(f_gamepad_is_connected, self, other, slot))) {
            frame.Line(96);
            ReportTrace(self, other, kGamepadCapital, slot, kConnected);
            frame.Line(97);
            TraceNewGamepad(self, other, slot);
            frame.Line(98);
            Store(self, other, gamepads, g, New(twl_Script___input_class_gamepad, self, other, slot));
        }
    }
}

} // namespace

//   1 function __input_system_tick() {
//   2     global.__input_frame++;
//   3     global.__input_previous_current_time = global.__input_current_time;
//   4     global.__input_current_time = current_time;
//   5     global.__input_cleared = false;
//   6     if ((os_type == os_windows) || (os_type == os_macosx) || (os_type == os_linux)) {
//   7         if (os_is_paused()) {
//   8             global.__input_window_focus = false;
//   9             io_clear();
//  10             __input_gamepad_stop_trigger_effects(all);
//  11         } else if (global.__input_window_focus) {
//  12             if (global.__input_window_focus_block_mouse) {
//  13                 global.__input_window_focus_block_mouse = false;
//  14                 if (__input_mouse_button() != mb_none) global.__input_window_focus_block_mouse = true;
//  15             }
//  16         } else if ((keyboard_key != 0) || (mouse_button != mb_none) || ((os_type == os_windows) && window_has_focus()) || ((os_type == os_macosx) && global.__input_pointer_moved)) {
//  17             global.__input_window_focus = true;
//  18             global.__input_window_focus_block_mouse = true;
//  19             if (global.__input_mouse_capture) global.__input_mouse_capture_frame = global.__input_frame;
//  20             __input_player_apply_trigger_effects(all);
//  21         }
//  22     }
//  23     var _moved = false;
//  24     var _s = 0; repeat(3) { global.__input_pointer_dx[_s] = 0; global.__input_pointer_dy[_s] = 0; ++_s; }
//  25     __input_release_multimonitor_cursor();
//  26     var _i = global.__input_pointer_index;
//  27     if (!global.__input_mouse_capture) {
//  28         if (global.__input_window_focus || (os_type == os_macosx)) {
//  29             var _s = 0; repeat(3) {
//  30                 var _old_x = global.__input_pointer_x[_s]; var _old_y = global.__input_pointer_y[_s];
//  31                 <_new_x, _new_y: device_mouse_x/_y(_i) in room space, device_mouse_x/_y_to_gui(_i) in GUI space; in device space display_mouse_get_x/_y() - window_get_x/_y() on os_windows, else device_mouse_raw_x/_y(_i)>
//  32                 if ((_s == 2) && (point_distance(_old_x, _old_y, _new_x, _new_y) > INPUT_MOUSE_MOVE_DEADZONE)) _moved = true;
//  33                 global.__input_pointer_dx[_s] = _new_x - _old_x; global.__input_pointer_dy[_s] = _new_y - _old_y;
//  34                 global.__input_pointer_x[_s] = _new_x; global.__input_pointer_y[_s] = _new_y;
//  35                 ++_s;
//  36             }
//  37         }
//  38     } else if (global.__input_window_focus) {
//  39         if (global.__input_frame - global.__input_mouse_capture_frame > 10) {
//  40             var _s = 0; repeat(3) {
//  41                 <_centre_x, _centre_y: in room space camera_get_view_x/_y(view_camera[0]) + camera_get_view_width/_height(view_camera[0])/2 when view_enabled && view_visible[0], else room_width/2, room_height/2; in GUI space display_get_gui_width/_height()/2; in device space window_get_width/_height()/2; _x, _y as _new_x, _new_y above>
//  42                 var _dx = (_x - _centre_x)*global.__input_mouse_capture_sensitivity; var _dy = (_y - _centre_y)*global.__input_mouse_capture_sensitivity;
//  43                 if ((_s == 2) && (_dx*_dx + _dy*_dy > 4)) _moved = true;
//  44                 global.__input_pointer_dx[_s] = _dx; global.__input_pointer_dy[_s] = _dy; global.__input_pointer_x[_s] += _dx; global.__input_pointer_y[_s] += _dy;
//  45                 ++_s;
//  46             }
//  47         }
//  48         window_mouse_set(window_get_width()/2, window_get_height()/2);
//  49     }
//  50     global.__input_pointer_moved = _moved;
//  51     global.__input_tap_click = false;
//  52     if (os_type == os_windows) {
//  53         global.__input_tap_presses += device_mouse_check_button_pressed(0, mb_left);
//  54         global.__input_tap_releases += device_mouse_check_button_released(0, mb_left);
//  55         if (global.__input_tap_releases >= global.__input_tap_presses) {
//  56             global.__input_tap_click = (global.__input_tap_releases > global.__input_tap_presses);
//  57             global.__input_tap_presses = 0; global.__input_tap_releases = 0;
//  58         }
//  59     }
//  60     if (global.__input_keyboard_allowed && keyboard_check(vk_anykey)) {
//  61         if (os_type == os_windows) {
//  62             if (keyboard_check(vk_alt) && keyboard_check_pressed(vk_space)) { keyboard_key_release(vk_alt); keyboard_key_release(vk_space); keyboard_key_release(vk_lalt); keyboard_key_release(vk_ralt); }
//  63         } else if (os_type == os_macosx) {
//  64             if (keyboard_check_released(vk_control)) { keyboard_key_release(vk_lcontrol); keyboard_key_release(vk_rcontrol); }
//  65             if (keyboard_check_released(vk_shift)) { keyboard_key_release(vk_lshift); keyboard_key_release(vk_rshift); }
//  66             if (keyboard_check_released(vk_alt)) { keyboard_key_release(vk_lalt); keyboard_key_release(vk_ralt); }
//  67             if (keyboard_check_released(92)) keyboard_key_release(91);
//  68             else if (keyboard_check_released(91) && keyboard_check(92)) keyboard_key_release(92);
//  69         }
//  70     }
//  71     var _steam_handles_changed = false;
//  72     if (global.__input_using_steamworks) {
//  73         steam_input_run_frame();
//  74         _steam_handles_changed = __input_steam_handles_changed();
//  75         global.__input_steam_handles = steam_input_get_connected_controllers();
//  76     }
//  77     if (global.__input_frame > 10) {
//  78         var _count = gamepad_get_device_count();
//  79         repeat(_count - array_length(global.__input_gamepads)) array_push(global.__input_gamepads, undefined);
//  80         repeat(_count - array_length(global.__input_source_gamepad)) array_push(global.__input_source_gamepad, new __input_class_source(INPUT_SOURCE.GAMEPAD, array_length(global.__input_source_gamepad)));
//  81         var _g = 0;
//  82         repeat(array_length(global.__input_gamepads)) {
//  83             var _gamepad = global.__input_gamepads[_g];
//  84             if (is_struct(_gamepad)) {
//  85                 if (!gamepad_is_connected(_g)) {
//  86                     __input_trace("Gamepad ", _g, " disconnected");
//  87                     gamepad_set_vibration(_gamepad.index, 0, 0);
//  88                     global.__input_gamepads[_g] = undefined;
//  89                     var _p = 0; repeat(INPUT_MAX_PLAYERS) { with (global.__input_players[_p]) if (__source_contains(global.__input_source_gamepad[_g])) { __input_trace("Player ", _p, " gamepad disconnected"); __source_remove(global.__input_source_gamepad[_g]); } ++_p; }
//  90                 } else if (((os_type == os_switch) && (_gamepad.description != gamepad_get_description(_g))) || _steam_handles_changed) {
//  91                     _gamepad.discover();
//  92                 } else {
//  93                     _gamepad.tick();
//  94                 }
//  95             } else if (gamepad_is_connected(_g)) {
//  96                 __input_trace("Gamepad ", _g, " connected");
//  97                 __input_trace("New gamepad = \"", gamepad_get_description(_g), "\", GUID=\"", gamepad_get_guid(_g), "\", buttons = ", gamepad_button_count(_g), ", axes = ", gamepad_axis_count(_g), ", hats = ", gamepad_hat_count(_g));
//  98                 global.__input_gamepads[_g] = new __input_class_gamepad(_g);
//  99             }
// 100             ++_g;
// 101         }
// 102     }
// 103     var _p = 0; repeat(INPUT_MAX_PLAYERS) { global.__input_players[_p].tick(); ++_p; }
// 104     <__input_players_status rebuilt from each player's __connected>
// 105     <__input_gamepads_status rebuilt from input_gamepad_is_connected, its gamepads first resized to gamepad_get_device_count()>
// 106     switch (global.__input_source_mode) {
// 107         case INPUT_SOURCE_MODE.JOIN: __input_multiplayer_assignment_tick(); break;
// 108         case INPUT_SOURCE_MODE.HOTSWAP: __input_hotswap_tick(); break;
// 109     }
// 110 }
TWL_SCRIPT(__input_system_tick)
{
    frame.Line(2);
    SetGlobal(n___input_frame, GetGlobal(n___input_frame) + Real(1));
    frame.Line(3);
    SetGlobal(n___input_previous_current_time, GetGlobal(n___input_current_time));
    frame.Line(4);
    SetGlobal(n___input_current_time, GetGlobal(n_current_time));
    frame.Line(5);
    SetGlobal(n___input_cleared, Bool(false));

    frame.Line(6);
    if (OsTypeIs(kOsWindows, kOsMacOs, kOsLinux)) {
        frame.Line(7);
        if (Call(f_os_is_paused, self, other)) {
            frame.Line(8);
            SetGlobal(n___input_window_focus, Bool(false));
            frame.Line(9);
            Call(f_io_clear, self, other);
            frame.Line(10);
            Call(twl_Script___input_gamepad_stop_trigger_effects, self, other, Real(kAll));
        } else if (frame.Line(11), bool(GetGlobal(n___input_window_focus))) {
            frame.Line(12);
            if (GetGlobal(n___input_window_focus_block_mouse)) {
                frame.Line(13);
                SetGlobal(n___input_window_focus_block_mouse, Bool(false));
                frame.Line(14);
                if (Call(twl_Script___input_mouse_button, self, other) != Real(mb_none))
                    SetGlobal(n___input_window_focus_block_mouse, Bool(true));
            }
        } else if (frame.Line(16), GetGlobal(n_keyboard_key) != Real(0) || GetGlobal(n_mouse_button) != Real(mb_none) ||
                                       (OsTypeIs(kOsWindows) && bool(Call(f_window_has_focus, self, other))) ||
                                       (OsTypeIs(kOsMacOs) && bool(GetGlobal(n___input_pointer_moved)))) {
            frame.Line(17);
            SetGlobal(n___input_window_focus, Bool(true));
            frame.Line(18);
            SetGlobal(n___input_window_focus_block_mouse, Bool(true));
            frame.Line(19);
            if (GetGlobal(n___input_mouse_capture))
                SetGlobal(n___input_mouse_capture_frame, GetGlobal(n___input_frame));
            frame.Line(20);
            Call(twl_Script___input_player_apply_trigger_effects, self, other, Real(kAll));
        }
    }

    frame.Line(23);
    bool moved = false;
    frame.Line(24);
    const Value pointerX = GetGlobal(n___input_pointer_x);
    const Value pointerY = GetGlobal(n___input_pointer_y);
    const Value pointerDx = GetGlobal(n___input_pointer_dx);
    const Value pointerDy = GetGlobal(n___input_pointer_dy);
    for (int32_t s = 0; s < kSpaces; ++s) {
        Store(self, other, pointerDx, s, Real(0));
        Store(self, other, pointerDy, s, Real(0));
    }
    frame.Line(25);
    Call(twl_Script___input_release_multimonitor_cursor, self, other);
    frame.Line(26);
    const Value i = GetGlobal(n___input_pointer_index);
    frame.Line(27);
    if (!GetGlobal(n___input_mouse_capture)) {
        frame.Line(28);
        if (GetGlobal(n___input_window_focus) || OsTypeIs(kOsMacOs)) {
            for (int32_t s = 0; s < kSpaces; ++s) {
                frame.Line(30);
                const Value oldX = pointerX.At(s);
                const Value oldY = pointerY.At(s);
                frame.Line(31);
                const Point now = PointerIn(s, i, self, other);
                frame.Line(32);
                if (s == kSpaceDevice &&
                    Call(f_point_distance, self, other, oldX, oldY, now.x, now.y) > INPUT_MOUSE_MOVE_DEADZONE())
                    moved = true;
                frame.Line(33);
                Store(self, other, pointerDx, s, now.x - oldX);
                Store(self, other, pointerDy, s, now.y - oldY);
                frame.Line(34);
                Store(self, other, pointerX, s, now.x);
                Store(self, other, pointerY, s, now.y);
            }
        }
    } else if (frame.Line(38), bool(GetGlobal(n___input_window_focus))) {
        frame.Line(39);
        if (GetGlobal(n___input_frame) - GetGlobal(n___input_mouse_capture_frame) > Real(kCaptureWarmUp)) {
            const Value sensitivity = GetGlobal(n___input_mouse_capture_sensitivity);
            for (int32_t s = 0; s < kSpaces; ++s) {
                frame.Line(41);
                const Point centre = CaptureCentre(s, self, other);
                const Point at = PointerIn(s, i, self, other);
                frame.Line(42);
                const Value dx = (at.x - centre.x) * sensitivity;
                const Value dy = (at.y - centre.y) * sensitivity;
                frame.Line(43);
                if (s == kSpaceDevice && dx * dx + dy * dy > Real(4)) moved = true;
                frame.Line(44);
                Store(self, other, pointerDx, s, dx);
                Store(self, other, pointerDy, s, dy);
                Store(self, other, pointerX, s, pointerX.At(s) + dx);
                Store(self, other, pointerY, s, pointerY.At(s) + dy);
            }
        }
        frame.Line(48);
        Call(f_window_mouse_set, self, other, Call(f_window_get_width, self, other) / Real(2),
             Call(f_window_get_height, self, other) / Real(2));
    }
    frame.Line(50);
    SetGlobal(n___input_pointer_moved, Bool(moved));

    frame.Line(51);
    SetGlobal(n___input_tap_click, Bool(false));
    frame.Line(52);
    if (OsTypeIs(kOsWindows)) {
        frame.Line(53);
        const Value presses = GetGlobal(n___input_tap_presses) +
                              Call(f_device_mouse_check_button_pressed, self, other, Real(0), Real(mb_left));
        SetGlobal(n___input_tap_presses, presses);
        frame.Line(54);
        const Value releases = GetGlobal(n___input_tap_releases) +
                               Call(f_device_mouse_check_button_released, self, other, Real(0), Real(mb_left));
        SetGlobal(n___input_tap_releases, releases);
        frame.Line(55);
        if (releases >= presses) {
            frame.Line(56);
            SetGlobal(n___input_tap_click, Bool(releases > presses));
            frame.Line(57);
            SetGlobal(n___input_tap_presses, Real(0));
            SetGlobal(n___input_tap_releases, Real(0));
        }
    }

    frame.Line(60);
    if (GetGlobal(n___input_keyboard_allowed) && KeyboardCheck_Fast(int32_t(vk_anykey)) != 0) {
        frame.Line(61);
        if (OsTypeIs(kOsWindows)) {
            frame.Line(62);
            if (KeyboardCheck_Fast(int32_t(vk_alt)) != 0 &&
                bool(Call(f_keyboard_check_pressed, self, other, Real(vk_space))))
                ReleaseKeys(self, other, {vk_alt, vk_space, vk_lalt, vk_ralt});
        } else if (frame.Line(63), OsTypeIs(kOsMacOs)) {
            frame.Line(64);
            if (Released(self, other, vk_control)) ReleaseKeys(self, other, {vk_lcontrol, vk_rcontrol});
            frame.Line(65);
            if (Released(self, other, vk_shift)) ReleaseKeys(self, other, {vk_lshift, vk_rshift});
            frame.Line(66);
            if (Released(self, other, vk_alt)) ReleaseKeys(self, other, {vk_lalt, vk_ralt});
            frame.Line(67);
            if (Released(self, other, vk_rmeta)) {
                ReleaseKeys(self, other, {vk_lmeta});
            } else if (frame.Line(68), Released(self, other, vk_lmeta) && KeyboardCheck_Fast(int32_t(vk_rmeta)) != 0) {
                ReleaseKeys(self, other, {vk_rmeta});
            }
        }
    }

    frame.Line(71);
    bool handlesChanged = false;
    frame.Line(72);
    if (GetGlobal(n___input_using_steamworks)) {
        frame.Line(73);
        CallSteam(self, other, n_steam_input_run_frame);
        frame.Line(74);
        handlesChanged = bool(Call(twl_Script___input_steam_handles_changed, self, other));
        frame.Line(75);
        SetGlobal(n___input_steam_handles, CallSteam(self, other, n_steam_input_get_connected_controllers));
    }

    frame.Line(77);
    if (GetGlobal(n___input_frame) > Real(kGamepadWarmUp)) TickGamepadSlots(frame, self, other, handlesChanged);

    frame.Line(103);
    CallEachPlayer(self, n_tick);

    frame.Line(104);
    const Value players = GetGlobal(n___input_players);
    RebuildStatus(self, other, GetGlobal(n___input_players_status), n_players, INPUT_MAX_PLAYERS().ToInt32(),
                  [&](const Value& p) { return bool(Get(players.At(p), n___connected)); });
    frame.Line(105);
    const Value gamepadsStatus = GetGlobal(n___input_gamepads_status);
    const Value count = Call(f_gamepad_get_device_count, self, other);
    const Value codes = Get(gamepadsStatus, n_gamepads);
    if (Call(f_array_length, self, other, codes) != count) Call(f_array_resize, self, other, codes, count);
    RebuildStatus(self, other, gamepadsStatus, n_gamepads, count.ToInt32(),
                  [&](const Value& g) { return bool(Call(twl_Script_input_gamepad_is_connected, self, other, g)); });

    frame.Line(106);
    const Value mode = GetGlobal(n___input_source_mode);
    if (QuietEqual(mode, Int64(kSourceModeJoin))) {
        frame.Line(107);
        Call(twl_Script___input_multiplayer_assignment_tick, self, other);
    } else if (QuietEqual(mode, Int64(kSourceModeHotswap))) {
        frame.Line(108);
        Call(twl_Script___input_hotswap_tick, self, other);
    }
    return Undefined();
}
