#pragma once
// Graphic_RegisterFunctions: the graphics group of built-ins, family by family in its fixed
// order. Families that live above draw/ come through hooks; families not built yet are left
// out, and take their places in the order when they arrive.

#include "core/Hook.h"

struct GraphicBuiltinsHooks {
    // The display_* and window_* rows, first of the group; they live with the window. Optional:
    // a program without the window (the library's tests) registers the group without them.
    Optional<void()> registerDisplayWindowFunctions;
    // The text rows (draw_text*, string_width*, the font and alignment state); they live with the
    // fonts, above draw/. Optional for the same programs.
    Optional<void()> registerTextFunctions;
    // The asset information rows (sprite_get_uvs ... texture_get_uvs); their table lives with the
    // fonts, whose rows it interleaves. Optional for the same programs.
    Optional<void()> registerAssetInformationFunctions;
    // The rectangle {left, top, right, bottom} in which the window shows the application surface,
    // for screen_save. Optional: without it the whole window is saved.
    Optional<void(int rect[4])> applicationSurfaceDisplayRect;

    TWL_HOOK_FIELDS(registerDisplayWindowFunctions, registerTextFunctions, registerAssetInformationFunctions,
                    applicationSurfaceDisplayRect)
};
GraphicBuiltinsHooks& GraphicBuiltins_Hooks();

void Graphic_RegisterFunctions();
