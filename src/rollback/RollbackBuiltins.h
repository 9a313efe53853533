#pragma once
// The rollback built-ins: scripts define the input and the player object, then create a local
// sync-test game (the default) or a single-player game; a networked game is refused with a
// message unless a session provider supplies its back end. Creating a game makes the session
// facade with its back end, registers the players and installs the rollback frame hook, which
// runs the game from the next frame on. Six read-only variables describe the game.

// The 19 rollback_* functions of the "Multiplayer.." group.
void RegisterRollbackFunctions();
// rollback_current_frame, rollback_confirmed_frame, rollback_event_id, rollback_event_param,
// rollback_game_running, rollback_api_server.
void RegisterRollbackVariables();
