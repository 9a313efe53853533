#pragma once
// The bodies the element families' built-ins share, templated over the element kind: the count
// check, a setter and a getter on the kind's data, the destroy and the test of an id in a layer.

#include <cstdint>

#include "core/ArgumentGetters.h"
#include "core/RValue.h"
#include "layer/Layer.h"
#include "layer/LayerElementLookup.h"

// The kinds: their number and where their data sits in an element (a background's block is behind
// a pointer, null in a bare element).
struct LayerBackgroundKind {
    static constexpr int32_t kKind = kLayerElementBackground;
    static LayerBackgroundData* Data(CLayerElement& element) { return element.background.get(); }
};
struct LayerSpriteKind {
    static constexpr int32_t kKind = kLayerElementSprite;
    static LayerSpriteData* Data(CLayerElement& element) { return &element.sprite; }
};
struct LayerTileKind {
    static constexpr int32_t kKind = kLayerElementTile;
    static LayerTileData* Data(CLayerElement& element) { return &element.tile; }
};

// Whether argc is the expected count; otherwise the text is raised.
bool LayerElement_CountIs(int argc, int expected, const char* countText);

// The data of the element of the kind whose id is the first argument, in the target room, or null.
template <typename Kind>
auto* LayerElement_DataArgument(const RValue* args)
{
    CLayerElement* element = LayerElement_FindOfKind(PTGetInt32(args, 0), Kind::kKind);
    return element != nullptr ? Kind::Data(*element) : nullptr;
}

// -1, the count, then set on the element's data; set reads its value only once the element is
// found, so a wrong value type goes unreported for a missing element.
template <typename Kind, typename Set>
void LayerElement_Setter(RValue* result, int argc, const RValue* args, int expected, const char* countText, Set set)
{
    RValue_MakeReal(result, -1.0);
    if (!LayerElement_CountIs(argc, expected, countText)) return;
    if (auto* data = LayerElement_DataArgument<Kind>(args)) set(*data);
}

// -1, one argument, then missing for an element not found, else what get gives.
template <typename Kind, typename Get>
void LayerElement_Getter(RValue* result, int argc, const RValue* args, const char* countText, double missing, Get get)
{
    RValue_MakeReal(result, -1.0);
    if (!LayerElement_CountIs(argc, 1, countText)) return;
    RValue_MakeReal(result, missing);
    if (const auto* data = LayerElement_DataArgument<Kind>(args)) RValue_MakeReal(result, get(*data));
}

// -1, one argument, then the element of that id leaves the target room, whatever its kind.
void LayerElement_DestroyBuiltin(RValue* result, int argc, const RValue* args, const char* countText);
// -1, two arguments, then 0, and 1 when the layer of the first argument lists the id of the
// second as an element of the kind.
void LayerElement_ExistsBuiltin(RValue* result, int argc, const RValue* args, const char* countText, int32_t kind);
