#pragma once
// The game step: one step of the world, stage by stage (the frame body runs it once a frame).
//
// Invariant: after every stage the queued instance-list changes are applied, and once a room
// change, restart, game end or quit is pending the step returns at once, so nothing of the old
// room runs after the request; otherwise the step ends with every change queue empty.

#include "core/Hook.h"

void DoStep();
// The motion stage alone: each moving instance of the current room steps by its speed, friction,
// gravity and path (the physics world's step in a room with one); anyPath: some instance follows
// a path.
void GameStep_MoveInstances(bool anyPath);

// What the step calls in subsystems outside the world model, each where its stage comes; a
// null hook is skipped (the subsystem does not exist yet or has nothing to do).
struct GameStepServices {
    // Sequences: the begin-step pass, the update and step pass, the broadcast messages (the
    // pending list emptied) and the end-step pass.
    Optional<void()> sequencesBeginStep;
    Optional<void()> sequencesStep;
    Optional<void()> sequenceBroadcasts;
    Optional<void()> sequencesEndStep;
    // Network polling and the networking async events.
    Optional<void()> networkPoll;
    // Keyboard, key-press and key-release events; mouse and gesture events.
    Required<void()> keyboardEvents;
    Required<void()> mouseEvents;
    // The layer effects' step.
    Required<void()> layerEffectsStep;
    // The physics world's step at speed steps per second; anyPath: some instance follows a path.
    Optional<void(float speed, bool anyPath)> physicsStep;
    // Particle systems with automatic update.
    Optional<void()> particlesUpdate;

    TWL_HOOK_FIELDS(sequencesBeginStep, sequencesStep, sequenceBroadcasts, sequencesEndStep, networkPoll,
                    keyboardEvents, mouseEvents, layerEffectsStep, physicsStep, particlesUpdate)
};
GameStepServices& GameStep_Services();
