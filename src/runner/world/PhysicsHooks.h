#pragma once
// What rooms and instances ask of the physics bridge, which lives above the world model (sim);
// the shell's wiring fills the table. Every hook is skipped while empty, so a program without the
// bridge has rooms without worlds.

#include "core/Hook.h"

class CInstance;
class CRoom;

struct PhysicsServices {
    // Data load: a room definition whose record asks for a world gets one (or a debug line when
    // its settings cannot make one).
    Optional<void(CRoom* definition)> createRoomWorld;
    // Room instantiation: the live room's copy of its definition's world.
    Optional<void(CRoom* live, const CRoom* definition)> copyRoomWorld;
    // Room reset and clean-up: the world with every body and joint still in it.
    Optional<void(CRoom* room)> destroyRoomWorld;
    // An instance made in, or brought into, a room with a world: the body its object describes.
    Optional<void(CInstance* instance, CRoom* room)> createBody;
    // An instance leaving its room: its body and its joints go (main thread only).
    Optional<void(CInstance* instance)> destroyBody;

    TWL_HOOK_FIELDS(createRoomWorld, copyRoomWorld, destroyRoomWorld, createBody, destroyBody)
};
PhysicsServices& Physics_Services();
