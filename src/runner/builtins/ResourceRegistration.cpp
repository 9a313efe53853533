#include "runner/builtins/ResourceRegistration.h"

#include "asset/AnimCurveBuiltins.h"
#include "asset/AssetLookup.h"
#include "asset/ObjectBuiltins.h"
#include "asset/PathBuiltins.h"
#include "asset/ScriptBuiltins.h"
#include "asset/SpriteBuiltins.h"
#include "asset/TagBuiltins.h"
#include "runner/builtins/RoomBuiltins.h"
#include "runner/world/Timeline.h"

// Function ids follow this order. The nine-slice, texture and font families follow the sprites
// once they are built, sequences before the curves and effects after them.
void RegisterResourceFunctions()
{
    const bool current = Asset_DataVersionFlag();
    RegisterSpriteFunctions(current);
    RegisterScriptFunctions();
    RegisterPathFunctions();
    RegisterTimelineFunctions();
    RegisterObjectFunctions();
    RegisterRoomResourceFunctions(current);
    RegisterAssetLookupFunctions();
    if (current) RegisterAnimCurveFunctions();
    RegisterTagFunctions();
}
