// The databases on this runner's own slots: SDL's virtual joysticks found in slots 4-11, each
// gamepad struct made of the slot's GUID and description, identified and looked up as discovery
// will: SDL-form Linux lines match by vendor and product, Windows lines are not filed, a line for
// the exact DirectInput GUID comes first, zero ids match nothing.

#include "GamepadSdlTestSupport.h"

#include "GamepadTestSupport.h"
#include "InputTestSupport.h"
#include "VirtualPads.h"
#include "input/Gamepad.h"
#include "inputlib/databases/InputDatabasesInternal.h"
#include "runner/shell/GameWindow.h"

using namespace twl;
using namespace inputlib;

namespace {

class GamepadDatabaseSdl : public GamepadSdlTest {
protected:
    void SetUp() override
    {
        GamepadSdlTest::SetUp();
        ProcessMessages();
        TakeGamepadEvents();
    }
};

TEST_F(GamepadDatabaseSdl, TheRunnersSlotsMeetTheMappingLines)
{
    // SDL's Linux GUID of a USB device 0x2341:0x8036 (its CRC not read), and the product GUID this
    // runner reports for it.
    const std::string sdlForm = "03000000412300003680000001010000";
    const std::string directInput = "41233680000000000000504944564944";
    struct Case {
        const char* name;
        std::string text;
        uint16_t vendor;
        uint16_t product;
        const char* result; // description, then the definition's second cell or "none"
    };
    const Case cases[] = {
        {"a Linux line keyed by SDL's GUID", sdlForm + ",Leonardo,a:b0,platform:Linux\n", 0x2341, 0x8036,
         "Leonardo Leonardo"},
        {"the same line tagged Windows", sdlForm + ",Leonardo,a:b0,platform:Windows\n", 0x2341, 0x8036, "Unknown none"},
        {"a line of the exact GUID first",
         sdlForm + ",Leonardo,a:b0,platform:Linux\n" + directInput + ",Exact Leonardo,a:b1,platform:Linux\n", 0x2341,
         0x8036, "Exact Leonardo Exact Leonardo"},
        {"zero ids", "03000000000000000000000000000000,Nobody,a:b0,platform:Linux\n", 0, 0, "Unknown none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmptyGlobals();
        InputConfig_ClearOsType();
        Start();
        Run(twl_Script___input_load_sdl2_from_string, String(c.text.c_str()));
        VirtualPad stick(SDL_JOYSTICK_TYPE_ARCADE_STICK, c.vendor, c.product, 8, 2, 1);
        // The device's arrival handled as the window's pump hands it on, without the pump: what
        // earlier tests left in the process's queue plays no part.
        Gamepad_EnumerateDirectInput();
        Gamepad_Poll();
        TakeGamepadEvents();
        NewLines();
        const Value slot = Real(4);
        ASSERT_NE(Call(f_gamepad_get_guid, nullptr, nullptr, slot).ToText(), "none") << "the stick is in slot 4";
        const Value pad = Struct({{n_index, slot},
                                  {n_description, Call(f_gamepad_get_description, nullptr, nullptr, slot)},
                                  {n_guid, Call(f_gamepad_get_guid, nullptr, nullptr, slot)},
                                  {n_xinput, Undefined()},
                                  {n_vendor, Undefined()},
                                  {n_product, Undefined()},
                                  {n_blacklisted, Bool(false)},
                                  {n_sdl2_definition, Undefined()}});
        for (CompiledFunction step :
             {twl_Script___input_gamepad_set_vid_pid, twl_Script___input_gamepad_set_description,
              twl_Script___input_gamepad_find_in_sdl2_database})
            RunOn(pad, step);
        const Value definition = Get(pad, n_sdl2_definition);
        EXPECT_EQ(Get(pad, n_description).ToText() + " " +
                      (definition.IsUndefined() ? "none" : definition.At(1).ToText()),
                  c.result);
        stick.Detach();
        Gamepad_EnumerateDirectInput();
        Gamepad_Poll();
        TakeGamepadEvents();
    }
}

} // namespace
