#pragma once
// What the element families of the layer built-ins share: an element of one kind found in the
// target room, a layer's own element found by the layer's name, an element id looked for in a
// layer's list, and the wrap of an image index by its sprite's frames.

#include <cstdint>

class CLayer;
struct CLayerElement;

// The element with that id in the target room when it is of the kind, else null.
CLayerElement* LayerElement_FindOfKind(int32_t id, int32_t kind);
// The first element of the layer whose name equals the layer's (ASCII case ignored): its id when
// it is of the kind, else -1 (also without a layer name or such an element).
int32_t LayerElement_NamedLikeLayer(const CLayer& layer, int32_t kind);
// The same with a name of the caller's.
int32_t LayerElement_Named(const CLayer& layer, const char* name, int32_t kind);
// Whether the first element of the layer's list with that id is of the kind.
bool LayerElement_InLayer(const CLayer& layer, int32_t id, int32_t kind);
// The index truncated toward zero and wrapped into the sprite's frames (unchanged without
// frames); a NaN or infinite index is 0, so drawing never converts it.
float LayerElement_WrapImageIndex(double index, int32_t sprite);
