/*
 * Two handlers stand in for a whole family of platform functions: one answers the win8 names, the
 * other the uwp names. A table pairs each name with its handler and an argument count, and the
 * register function hands that table to the function table in one call. From then on a script call
 * by any of these names lands in a handler, which sets a real 0 and writes one line to the debug
 * console. Neither handler reads its arguments or keeps state, so the order of calls doesn't
 * matter.
 */
#include "asset/LiveTileBuiltins.h"

#include <iterator>

#include "core/Console.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"

namespace {

// Since no argument is converted here, a value of the wrong kind raises nothing in the handler.
// The line is printed on each call, so a script that calls one of these in a loop repeats it.
TWL_BUILTIN(F_Windows8Stub)
{
    RValue_MakeReal(result, 0.0);
    g_DebugConsole->Output("Windows8 functionality not supported\n");
}

// Differs from the win8 handler only in its text, so the console shows which family the script
// called.
TWL_BUILTIN(F_UwpStub)
{
    RValue_MakeReal(result, 0.0);
    g_DebugConsole->Output("Windows UWP functionality not supported\n");
}

// Rows are name, handler, argument count and a 0. The counts belong to the name, not the handler:
// win8_appbar_add_element takes 6, uwp_appbar_add_element 7.
const BuiltinFunctionRow kLiveTileRows[] = {
    {"win8_livetile_tile_notification", F_Windows8Stub, 4, 0},
    {"win8_livetile_tile_clear", F_Windows8Stub, 0, 0},
    {"win8_livetile_badge_notification", F_Windows8Stub, 1, 0},
    {"win8_livetile_badge_clear", F_Windows8Stub, 0, 0},
    {"win8_livetile_queue_enable", F_Windows8Stub, 1, 0},
    {"win8_appbar_enable", F_Windows8Stub, 1, 0},
    {"win8_appbar_add_element", F_Windows8Stub, 6, 0},
    {"win8_appbar_remove_element", F_Windows8Stub, 1, 0},
    {"win8_share_image", F_Windows8Stub, 3, 0},
    {"win8_share_screenshot", F_Windows8Stub, 2, 0},
    {"win8_share_file", F_Windows8Stub, 3, 0},
    {"win8_share_url", F_Windows8Stub, 3, 0},
    {"win8_share_text", F_Windows8Stub, 3, 0},
    {"win8_settingscharm_add_entry", F_Windows8Stub, 2, 0},
    {"win8_settingscharm_add_html_entry", F_Windows8Stub, 3, 0},
    {"win8_settingscharm_add_xaml_entry", F_Windows8Stub, 4, 0},
    {"win8_settingscharm_set_xaml_property", F_Windows8Stub, 4, 0},
    {"win8_settingscharm_get_xaml_property", F_Windows8Stub, 3, 0},
    {"win8_settingscharm_remove_entry", F_Windows8Stub, 1, 0},
    {"win8_search_enable", F_Windows8Stub, 1, 0},
    {"win8_search_disable", F_Windows8Stub, 0, 0},
    {"win8_search_add_suggestions", F_Windows8Stub, 1, 0},
    {"win8_device_touchscreen_available", F_Windows8Stub, 0, 0},
    {"win8_secondarytile_pin", F_Windows8Stub, 8, 0},
    {"win8_secondarytile_delete", F_Windows8Stub, 1, 0},
    {"win8_secondarytile_badge_notification", F_Windows8Stub, 2, 0},
    {"win8_livetile_notification_begin", F_Windows8Stub, 1, 0},
    {"win8_livetile_notification_secondary_begin", F_Windows8Stub, 2, 0},
    {"win8_livetile_notification_expiry", F_Windows8Stub, 1, 0},
    {"win8_livetile_notification_tag", F_Windows8Stub, 1, 0},
    {"win8_livetile_notification_text_add", F_Windows8Stub, 1, 0},
    {"win8_livetile_notification_image_add", F_Windows8Stub, 1, 0},
    {"win8_livetile_notification_end", F_Windows8Stub, 0, 0},
    {"uwp_livetile_tile_clear", F_UwpStub, 0, 0},
    {"uwp_livetile_badge_notification", F_UwpStub, 1, 0},
    {"uwp_livetile_badge_clear", F_UwpStub, 0, 0},
    {"uwp_livetile_queue_enable", F_UwpStub, 1, 0},
    {"uwp_secondarytile_pin", F_UwpStub, 8, 0},
    {"uwp_secondarytile_delete", F_UwpStub, 1, 0},
    {"uwp_secondarytile_badge_notification", F_UwpStub, 2, 0},
    {"uwp_secondarytile_tile_clear", F_UwpStub, 1, 0},
    {"uwp_secondarytile_badge_clear", F_UwpStub, 1, 0},
    {"uwp_livetile_notification_begin", F_UwpStub, 1, 0},
    {"uwp_livetile_notification_secondary_begin", F_UwpStub, 2, 0},
    {"uwp_livetile_notification_expiry", F_UwpStub, 1, 0},
    {"uwp_livetile_notification_tag", F_UwpStub, 1, 0},
    {"uwp_livetile_notification_text_add", F_UwpStub, 1, 0},
    {"uwp_livetile_notification_image_add", F_UwpStub, 1, 0},
    {"uwp_livetile_notification_end", F_UwpStub, 0, 0},
    {"uwp_livetile_notification_template_add", F_UwpStub, 1, 0},
    {"uwp_appbar_enable", F_UwpStub, 1, 0},
    {"uwp_appbar_add_element", F_UwpStub, 7, 0},
    {"uwp_appbar_remove_element", F_UwpStub, 1, 0},
    {"uwp_device_touchscreen_available", F_UwpStub, 0, 0},
};
// 33 win8 rows and 21 uwp rows. A row added or dropped stops the build here until the number is
// changed too; a misspelt name or two swapped rows would still pass.
static_assert(std::size(kLiveTileRows) == 54);

} // namespace

void RegisterLiveTileFunctions()
{
    Function_AddTable(kLiveTileRows, std::size(kLiveTileRows));
}
