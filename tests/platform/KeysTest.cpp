/*
 * Runs a table of SDL scancode and keycode pairs through Keys_ToVirtualKey and compares the
 * virtual-key code and the extended bit of each result.
 */
#include "platform/Keys.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

namespace {

struct KeyCase {
    // Shown by SCOPED_TRACE when a row fails.
    const char* name;
    int scancode;
    int keycode;
    int code;
    bool extended;
};

TEST(Keys, TranslateToVirtualKeysWithTheExtendedBitOfTheRightHandTwins)
{
    // A letter comes from the keycode when that is a Latin one: the Q key with SDLK_a gives 'A'.
    // With 0x3B1, a Greek letter, the scancode decides and gives 'Z'. Right Shift, unlike right
    // Alt and Control, is not extended; the arrow is, while keypad 4 has a code of its own. A key
    // with no translation gives code 0.
    const KeyCase cases[] = {
        {"left Alt", SDL_SCANCODE_LALT, SDLK_LALT, 0x12, false},
        {"right Alt", SDL_SCANCODE_RALT, SDLK_RALT, 0x12, true},
        {"left Control", SDL_SCANCODE_LCTRL, SDLK_LCTRL, 0x11, false},
        {"right Control", SDL_SCANCODE_RCTRL, SDLK_RCTRL, 0x11, true},
        {"left Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0x10, false},
        {"right Shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 0x10, false},
        {"letter follows the layout", SDL_SCANCODE_Q, SDLK_a, 'A', false},
        {"letter without a layout letter", SDL_SCANCODE_Z, 0x3B1, 'Z', false},
        {"digit", SDL_SCANCODE_7, SDLK_7, '7', false},
        {"zero", SDL_SCANCODE_0, 0, '0', false},
        {"F4", SDL_SCANCODE_F4, SDLK_F4, 0x73, false},
        {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 0x0D, false},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0x0D, true},
        {"left arrow", SDL_SCANCODE_LEFT, SDLK_LEFT, 0x25, true},
        {"keypad 4", SDL_SCANCODE_KP_4, SDLK_KP_4, 0x64, false},
        {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, 0x20, false},
        {"escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0x1B, false},
        {"comma", SDL_SCANCODE_COMMA, SDLK_COMMA, 0xBC, false},
        {"unknown", SDL_SCANCODE_AC_BOOKMARKS, SDLK_AC_BOOKMARKS, 0, false},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const VirtualKey key = Keys_ToVirtualKey(c.scancode, c.keycode);
        EXPECT_EQ(key.code, c.code);
        EXPECT_EQ(key.extended, c.extended);
    }
}

} // namespace
