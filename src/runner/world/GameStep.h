#pragma once
// The game step: one step of the world, stage by stage (the frame body runs it once a frame).
//
// Invariant: after every stage the queued instance-list changes are applied, and once a room
// change, restart, game end or quit is pending the step returns at once, so nothing of the old
// room runs after the request; otherwise the step ends with every change queue empty.

void DoStep();

// What the step calls in subsystems outside the world model, each where its stage comes; a
// null hook is skipped (the subsystem does not exist yet or has nothing to do).
struct GameStepServices {
    // Sequences: the begin-step pass, the update and step pass, the broadcast messages (the
    // pending list emptied) and the end-step pass.
    void (*sequencesBeginStep)() = nullptr;
    void (*sequencesStep)() = nullptr;
    void (*sequenceBroadcasts)() = nullptr;
    void (*sequencesEndStep)() = nullptr;
    // Network polling and the networking async events.
    void (*networkPoll)() = nullptr;
    // Keyboard, key-press and key-release events; mouse and gesture events.
    void (*keyboardEvents)() = nullptr;
    void (*mouseEvents)() = nullptr;
    // The layer effects' step.
    void (*layerEffectsStep)() = nullptr;
    // The physics world's step at speed steps per second; anyPath: some instance follows a path.
    void (*physicsStep)(float speed, bool anyPath) = nullptr;
    // Particle systems with automatic update.
    void (*particlesUpdate)() = nullptr;
};
GameStepServices& GameStep_Services();
