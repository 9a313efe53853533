#pragma once
// LayerFX: the effect value a room layer holds (an effect instance, or undefined).

#include "layer/LayerValueSlot.h"

struct LayerFXSlot : LayerValueSlot {
    // Whether the room effects were made for this layer already.
    bool created = false;
};
