/*
 * Translates SDL keys into Windows virtual-key codes and answers key state questions asked in
 * those codes. The way back has no table: Produces and ScancodeOf run scancodes through the same
 * forward translation, so both directions agree. State queries go first to the fake set by
 * Keys_SetFake, where it supplies the function. Posted keys travel through SDL's event queue,
 * while lock changes go into SDL's modifier state.
 */
#include "platform/Keys.h"

#include <SDL.h>

namespace {

// Scancodes are unique in the table but codes are not: 0x0D stands for both Enter keys, told apart
// by the extended flag, and 0x10 for both Shift keys, which share even that.
struct KeyRow {
    SDL_Scancode scancode;
    uint8_t code;
    bool extended;
};

// Windows reports the two Alt and Control keys as the shared code with an extended bit for the
// right one, and the navigation block beside the letters as extended twins of the keypad keys.
constexpr KeyRow kKeys[] = {
    {SDL_SCANCODE_BACKSPACE, 0x08, false},   {SDL_SCANCODE_TAB, 0x09, false},
    {SDL_SCANCODE_CLEAR, 0x0C, false},       {SDL_SCANCODE_RETURN, 0x0D, false},
    {SDL_SCANCODE_KP_ENTER, 0x0D, true},     {SDL_SCANCODE_LSHIFT, 0x10, false},
    {SDL_SCANCODE_RSHIFT, 0x10, false},      {SDL_SCANCODE_LCTRL, 0x11, false},
    {SDL_SCANCODE_RCTRL, 0x11, true},        {SDL_SCANCODE_LALT, 0x12, false},
    {SDL_SCANCODE_RALT, 0x12, true},         {SDL_SCANCODE_PAUSE, 0x13, false},
    {SDL_SCANCODE_CAPSLOCK, 0x14, false},    {SDL_SCANCODE_ESCAPE, 0x1B, false},
    {SDL_SCANCODE_SPACE, 0x20, false},       {SDL_SCANCODE_PAGEUP, 0x21, true},
    {SDL_SCANCODE_PAGEDOWN, 0x22, true},     {SDL_SCANCODE_END, 0x23, true},
    {SDL_SCANCODE_HOME, 0x24, true},         {SDL_SCANCODE_LEFT, 0x25, true},
    {SDL_SCANCODE_UP, 0x26, true},           {SDL_SCANCODE_RIGHT, 0x27, true},
    {SDL_SCANCODE_DOWN, 0x28, true},         {SDL_SCANCODE_PRINTSCREEN, 0x2C, true},
    {SDL_SCANCODE_INSERT, 0x2D, true},       {SDL_SCANCODE_DELETE, 0x2E, true},
    {SDL_SCANCODE_LGUI, 0x5B, true},         {SDL_SCANCODE_RGUI, 0x5C, true},
    {SDL_SCANCODE_APPLICATION, 0x5D, true},  {SDL_SCANCODE_KP_0, 0x60, false},
    {SDL_SCANCODE_KP_1, 0x61, false},        {SDL_SCANCODE_KP_2, 0x62, false},
    {SDL_SCANCODE_KP_3, 0x63, false},        {SDL_SCANCODE_KP_4, 0x64, false},
    {SDL_SCANCODE_KP_5, 0x65, false},        {SDL_SCANCODE_KP_6, 0x66, false},
    {SDL_SCANCODE_KP_7, 0x67, false},        {SDL_SCANCODE_KP_8, 0x68, false},
    {SDL_SCANCODE_KP_9, 0x69, false},        {SDL_SCANCODE_KP_MULTIPLY, 0x6A, false},
    {SDL_SCANCODE_KP_PLUS, 0x6B, false},     {SDL_SCANCODE_KP_MINUS, 0x6D, false},
    {SDL_SCANCODE_KP_PERIOD, 0x6E, false},   {SDL_SCANCODE_KP_DIVIDE, 0x6F, true},
    {SDL_SCANCODE_F1, 0x70, false},          {SDL_SCANCODE_F2, 0x71, false},
    {SDL_SCANCODE_F3, 0x72, false},          {SDL_SCANCODE_F4, 0x73, false},
    {SDL_SCANCODE_F5, 0x74, false},          {SDL_SCANCODE_F6, 0x75, false},
    {SDL_SCANCODE_F7, 0x76, false},          {SDL_SCANCODE_F8, 0x77, false},
    {SDL_SCANCODE_F9, 0x78, false},          {SDL_SCANCODE_F10, 0x79, false},
    {SDL_SCANCODE_F11, 0x7A, false},         {SDL_SCANCODE_F12, 0x7B, false},
    {SDL_SCANCODE_F13, 0x7C, false},         {SDL_SCANCODE_F14, 0x7D, false},
    {SDL_SCANCODE_F15, 0x7E, false},         {SDL_SCANCODE_F16, 0x7F, false},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x90, true}, {SDL_SCANCODE_SCROLLLOCK, 0x91, false},
    {SDL_SCANCODE_SEMICOLON, 0xBA, false},   {SDL_SCANCODE_EQUALS, 0xBB, false},
    {SDL_SCANCODE_COMMA, 0xBC, false},       {SDL_SCANCODE_MINUS, 0xBD, false},
    {SDL_SCANCODE_PERIOD, 0xBE, false},      {SDL_SCANCODE_SLASH, 0xBF, false},
    {SDL_SCANCODE_GRAVE, 0xC0, false},       {SDL_SCANCODE_LEFTBRACKET, 0xDB, false},
    {SDL_SCANCODE_BACKSLASH, 0xDC, false},   {SDL_SCANCODE_RIGHTBRACKET, 0xDD, false},
    {SDL_SCANCODE_APOSTROPHE, 0xDE, false},  {SDL_SCANCODE_NONUSBACKSLASH, 0xE2, false},
};

} // namespace

// The keycode is tried first so that letters follow the keyboard layout: on a French layout the
// key at SDL's Q position types a, and gives 'A'. The position decides when the keycode is no
// Latin letter or digit, as on a Cyrillic layout or on the French number row, where the first key
// types & and still gives '1'.
VirtualKey Keys_ToVirtualKey(int scancode, int keycode)
{
    if (keycode >= SDLK_a && keycode <= SDLK_z) return {uint8_t('A' + (keycode - SDLK_a)), false};
    if (keycode >= SDLK_0 && keycode <= SDLK_9) return {uint8_t(keycode), false};
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return {uint8_t('A' + (scancode - SDL_SCANCODE_A)), false};
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return {uint8_t('1' + (scancode - SDL_SCANCODE_1)), false};
    // SDL places 0 after 9 in its scancodes, so the range above cannot cover it.
    if (scancode == SDL_SCANCODE_0) return {'0', false};
    for (const KeyRow& row : kKeys)
        if (row.scancode == scancode) return {row.code, row.extended};
    return {};
}

namespace {

struct SidedRow {
    SDL_Scancode scancode;
    uint8_t code;
};

// The codes Windows keeps apart for the two Shift, Control and Alt keys; messages carry only the
// shared code, the key state knows both.
constexpr SidedRow kSidedKeys[] = {
    {SDL_SCANCODE_LSHIFT, 0xA0}, {SDL_SCANCODE_RSHIFT, 0xA1}, {SDL_SCANCODE_LCTRL, 0xA2},
    {SDL_SCANCODE_RCTRL, 0xA3},  {SDL_SCANCODE_LALT, 0xA4},   {SDL_SCANCODE_RALT, 0xA5},
};

// Mouse buttons share the code space with keys but have no scancode, so Keys_IsDown checks them
// against SDL's button mask.
struct MouseButtonRow {
    int code;
    uint32_t mask;
};

constexpr MouseButtonRow kMouseButtons[] = {
    {0x01, SDL_BUTTON_LMASK},  {0x02, SDL_BUTTON_RMASK},  {0x04, SDL_BUTTON_MMASK},
    {0x05, SDL_BUTTON_X1MASK}, {0x06, SDL_BUTTON_X2MASK},
};

struct LockRow {
    int code;
    SDL_Scancode scancode;
    uint16_t mod;
};

constexpr LockRow kLocks[] = {
    {0x14, SDL_SCANCODE_CAPSLOCK, KMOD_CAPS},
    {0x90, SDL_SCANCODE_NUMLOCKCLEAR, KMOD_NUM},
    {0x91, SDL_SCANCODE_SCROLLLOCK, KMOD_SCROLL},
};

// The pointer is kept, not the contents, so the fake must stay alive until another, or null,
// replaces it.
const KeyStateFake* s_fake = nullptr;

// Whether the key at the scancode produces the code, by the table or as a sided key.
bool Produces(int scancode, int code)
{
    // A sided key answers to two codes: left Shift matches 0xA0 here and the shared 0x10 below.
    for (const SidedRow& row : kSidedKeys)
        if (row.scancode == scancode && row.code == code) return true;
    return Keys_ToVirtualKey(scancode, SDL_GetKeyFromScancode(SDL_Scancode(scancode))).code == code;
}

// The first scancode whose key produces the code (the main key before its keypad twin), or
// SDL_SCANCODE_UNKNOWN.
SDL_Scancode ScancodeOf(int code)
{
    // Deliver in Window.cpp takes code 0 for a key without a translation, so 0 must not be
    // searched for as if it named a key.
    if (code <= 0 || code > 255) return SDL_SCANCODE_UNKNOWN;
    // The lowest matching scancode wins, so the shared Control code 0x11 resolves to the left key.
    for (int scancode = 1; scancode < SDL_NUM_SCANCODES; ++scancode)
        if (Produces(scancode, code)) return SDL_Scancode(scancode);
    return SDL_SCANCODE_UNKNOWN;
}

const LockRow* LockOf(int code)
{
    for (const LockRow& row : kLocks)
        if (row.code == code) return &row;
    return nullptr;
}

} // namespace

bool Keys_IsDown(int code)
{
    // A fake may supply just one of its two functions; a null one falls through to the real state.
    if (s_fake != nullptr && s_fake->isDown != nullptr) return s_fake->isDown(code);
    for (const MouseButtonRow& row : kMouseButtons)
        if (row.code == code) return (SDL_GetMouseState(nullptr, nullptr) & row.mask) != 0;
    if (code <= 0 || code > 255) return false;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    // The scan goes on past held keys that do not match, so either Control key answers 0x11.
    // Testing the state first spares the translation for keys that are up.
    for (int scancode = 1; scancode < count; ++scancode)
        if (state[scancode] != 0 && Produces(scancode, code)) return true;
    return false;
}

// Codes other than the three lock keys are reported as not toggled.
bool Keys_IsToggled(int code)
{
    if (s_fake != nullptr && s_fake->isToggled != nullptr) return s_fake->isToggled(code);
    const LockRow* lock = LockOf(code);
    return lock != nullptr && (SDL_GetModState() & lock->mod) != 0;
}

void Keys_SetFake(const KeyStateFake* fake)
{
    s_fake = fake;
}

// Queues a key event without touching SDL's keyboard state, so Keys_IsDown does not see the key.
// Returns false when no key produces the code, events are not running, or SDL drops the event.
bool Keys_Post(int code, bool down)
{
    const SDL_Scancode scancode = ScancodeOf(code);
    if (scancode == SDL_SCANCODE_UNKNOWN || !SDL_WasInit(SDL_INIT_EVENTS)) return false;
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.timestamp = SDL_GetTicks();
    SDL_Window* focus = SDL_GetKeyboardFocus();
    event.key.windowID = focus != nullptr ? SDL_GetWindowID(focus) : 0;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    // The layout's keycode goes along so that the receiver's translation arrives at the code
    // again. A sided code comes out as the shared one: 0xA0 is posted as left Shift and received
    // as 0x10.
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    event.key.keysym.mod = uint16_t(SDL_GetModState());
    return SDL_PushEvent(&event) == 1;
}

void Keys_SetToggled(int code, bool on)
{
    const LockRow* lock = LockOf(code);
    if (lock == nullptr) return;
    const SDL_Keymod mod = SDL_GetModState();
    // Changes the one lock bit and keeps the other modifiers. Only the flags SDL reports change,
    // not the keyboard's own lock.
    SDL_SetModState(SDL_Keymod(on ? mod | lock->mod : mod & ~lock->mod));
}
