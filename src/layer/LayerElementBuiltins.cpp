/*
 * The destroy and exists bodies store a fallback result before checking anything, so each early
 * exit already leaves a defined value.
 */
#include "layer/LayerElementBuiltins.h"

#include "core/Error.h"
#include "layer/LayerBuiltins.h"
#include "runner/world/Room.h"

bool LayerElement_CountIs(int argc, int expected, const char* countText)
{
    if (argc == expected) return true;
    Error_RaiseMessage(countText);
    return false;
}

void LayerElement_DestroyBuiltin(RValue* result, int argc, const RValue* args, const char* countText)
{
    RValue_MakeReal(result, -1.0);
    if (!LayerElement_CountIs(argc, 1, countText)) return;
    // The result stays -1 whether or not an element is deleted.
    if (CRoom* room = Layer_GetTargetRoom()) Room_DeleteElement(room, PTGetInt32(args, 0), true, false);
}

void LayerElement_ExistsBuiltin(RValue* result, int argc, const RValue* args, const char* countText, int32_t kind)
{
    RValue_MakeReal(result, -1.0);
    if (!LayerElement_CountIs(argc, 2, countText)) return;
    // A missing room or layer now gives 0, while a call with one argument keeps -1.
    RValue_MakeReal(result, 0.0);
    CRoom* room = Layer_GetTargetRoom();
    // The second argument is converted only once the layer is found.
    if (const CLayer* layer = room != nullptr ? Layer_FindLayerArgument(room, args, 0) : nullptr)
        RValue_MakeReal(result, LayerElement_InLayer(*layer, PTGetInt32(args, 1), kind) ? 1.0 : 0.0);
}
