#include "draw/GraphicBuiltins.h"

#include "draw/DrawBuiltins.h"
#include "draw/SpriteDrawBuiltins.h"
#include "gfx/DrawState.h"

namespace {

GraphicBuiltinsHooks s_hooks;

void RegisterDisplayWindow()
{
    s_hooks.registerDisplayWindowFunctions();
}

void RegisterAssetInformation()
{
    s_hooks.registerAssetInformationFunctions();
}

void RegisterText()
{
    s_hooks.registerTextFunctions();
}

// Function ids are positions in the table, so this order is fixed.
void (*const kFamilies[])() = {
    RegisterDisplayWindow,
    RegisterPixelFunctions,
    RegisterDrawColourFunctions,
    RegisterColourFunctions,
    RegisterShapeFunctions,
    RegisterAssetInformation,
    RegisterText,
    // The corner-id switch ends the sprites.
    RegisterSpriteDrawFunctions,
    RegisterCornerIdFunction,
    RegisterSurfaceFunctions,
    RegisterSkeletonFunctions,
    RegisterVectorSpriteSwitchFunctions,
};

} // namespace

GraphicBuiltinsHooks& GraphicBuiltins_Hooks()
{
    return s_hooks;
}

void Graphic_RegisterFunctions()
{
    for (void (*family)() : kFamilies) family();
    // A game starts drawing in opaque white.
    GR_Draw_SetAlpha(1.0f);
    GR_Draw_SetColour(0xFFFFFF);
}
