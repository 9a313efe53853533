/*
 * Finds layer elements by id, by name or by a layer's own name, and normalises image indices. The
 * searches walk a layer's linked list from its head and let the first match decide: when it is of
 * another kind the search fails instead of going on to a later match. FindOfKind instead asks the
 * target room's lookup by id.
 */
#include "layer/LayerElementLookup.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "layer/Layer.h"
#include "layer/LayerBuiltins.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"

namespace {

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char p, char q) { return Lower(p) == Lower(q); });
}

} // namespace

CLayerElement* LayerElement_FindOfKind(int32_t id, int32_t kind)
{
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return nullptr;
    CLayerElement* element = Room_FindElement(room, id);
    return element != nullptr && element->kind == kind ? element : nullptr;
}

int32_t LayerElement_NamedLikeLayer(const CLayer& layer, int32_t kind)
{
    return layer.hasName ? LayerElement_Named(layer, layer.name.c_str(), kind) : -1;
}

int32_t LayerElement_Named(const CLayer& layer, const char* name, int32_t kind)
{
    if (name == nullptr) return -1;
    const std::string wanted = name;
    for (const CLayerElement* element = layer.first; element != nullptr; element = element->next) {
        // Unnamed elements are passed over, so an empty wanted name finds nothing.
        if (element->name.empty() || !SameIgnoringCase(element->name, wanted)) continue;
        return element->kind == kind ? element->id : -1;
    }
    return -1;
}

bool LayerElement_InLayer(const CLayer& layer, int32_t id, int32_t kind)
{
    for (const CLayerElement* element = layer.first; element != nullptr; element = element->next)
        if (element->id == id) return element->kind == kind;
    return false;
}

float LayerElement_WrapImageIndex(double index, int32_t sprite)
{
    const float value = float(index); // beyond the float range: infinite
    if (!std::isfinite(value)) return 0.0f;
    const float whole = std::trunc(value);
    const CSprite* found = Sprite_Get(sprite);
    const int32_t frames = found != nullptr ? found->m_frameCount : 0;
    if (frames <= 0) return whole;
    const float n = float(frames);
    // fmod keeps the sign of its first operand, so a frame count is added and the remainder taken
    // again: with 4 frames, -5.7 truncates to -5, then gives -1, 3 and 3, while 5 gives 1, 5 and
    // 1.
    return std::fmod(std::fmod(whole, n) + n, n);
}
