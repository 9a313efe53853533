#pragma once
// What room changes and the game's start and end tell the layer effects, which belong to the
// drawing subsystem above the world model; the shell's wiring fills the table. Empty hooks do
// nothing (no effects).

#include "core/Hook.h"

struct RoomEffectServices {
    // Game start: the effects' state made; game end and restart: every effect and temporary
    // surface freed.
    Optional<void()> gameStart;
    Optional<void()> gameEnd;
    // Room start, once the room's layers and instances are in place and before its creation
    // events: the layers' effects made and the ready-made effects' particles cleared.
    Optional<void()> roomBegin;
    // After the room-start events: "room_start" to every layer effect of the room; before the
    // room-end events: "room_end".
    Optional<void()> roomStarted;
    Optional<void()> roomEnding;

    TWL_HOOK_FIELDS(gameStart, gameEnd, roomBegin, roomStarted, roomEnding)
};
RoomEffectServices& RoomEffect_Services();
