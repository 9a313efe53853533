/*
 * Registers the asset built-ins family by family, leaving out some families when the data file is
 * not of the current runtime. The version flag must be settled before this runs. A skipped family
 * moves the ids of all later functions down, so the conditions matter as much as the order.
 */
#include "runner/builtins/ResourceRegistration.h"

#include "asset/AnimCurveBuiltins.h"
#include "asset/AssetLookup.h"
#include "asset/EffectBuiltins.h"
#include "asset/FontBuiltins.h"
#include "asset/ObjectBuiltins.h"
#include "asset/PathBuiltins.h"
#include "asset/ScriptBuiltins.h"
#include "asset/SequenceBuiltins.h"
#include "asset/SpriteBuiltins.h"
#include "asset/TagBuiltins.h"
#include "asset/TextureBuiltins.h"
#include "runner/builtins/RoomBuiltins.h"
#include "runner/world/Timeline.h"

// Function ids follow this order.
void RegisterResourceFunctions()
{
    const bool current = Asset_DataVersionFlag();
    RegisterSpriteFunctions(current);
    if (current) RegisterTextureFunctions();
    RegisterFontFunctions();
    RegisterScriptFunctions();
    RegisterPathFunctions();
    RegisterTimelineFunctions();
    RegisterObjectFunctions();
    RegisterRoomResourceFunctions(current);
    RegisterAssetLookupFunctions();
    if (current) {
        RegisterSequenceFunctions();
        RegisterAnimCurveFunctions();
        RegisterEffectFunctions();
    }
    RegisterTagFunctions();
}
