#pragma once
// A room's layers from the game data (the layer list of a ROOM record, read into the room's
// definition), the live room's layers built from its definition at room start, and the
// elements' post-initialisation and clean-up.

#include <cstdint>

#include "core/Hook.h"

class CLayer;
class CRoom;
class DataReader;
struct CLayerElement;

// The layer records of the list at listOffset (0: none) into the definition. Every offset,
// count, record and tilemap cell goes through the bounds-checked reader; a list that leaves the
// image or a negative size fails the reader and changes nothing. Raises the layer id floor.
bool Room_LoadLayers(CRoom* definition, DataReader& record, uint32_t listOffset);
// Replaces the live room's layers with copies of the definition's, ids kept.
void Room_BuildLayers(CRoom* live, const CRoom* definition);
// What the post-initialisation and clean-up of a sequence element ask of the sequences: the
// element's sequence instance made (false, the element left uninitialised, when it cannot be),
// and at clean-up its events and audio ended and the instance let go of.
struct LayerSequenceHooks {
    Optional<bool(CRoom* room, CLayerElement* element)> initElement;
    Optional<void(CRoom* room, CLayerElement* element)> cleanupElement;
    // The step of a sprite element whose sprite a sequence drives (its head, not its index,
    // moves); false for any other sprite, which animates by its image index.
    Optional<bool(CLayerElement* element)> animateSprite;

    TWL_HOOK_FIELDS(initElement, cleanupElement, animateSprite)
};
LayerSequenceHooks& Layer_SequenceHooks();

// The element's post-initialisation, once (an instance element is attached to its instance).
void Layer_InitElement(CRoom* room, CLayer* layer, CLayerElement* element);
void Layer_CleanupElement(CRoom* room, CLayerElement* element);
// Room end: every element cleaned up.
void Room_CleanupLayerElements(CRoom* room);
// The per-step animation: layer offsets by their speeds, background and sprite frames, tilemap
// frames.
void Room_UpdateLayers(CRoom* room);
