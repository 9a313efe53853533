#pragma once
// The game step: one step of the world, stage by stage (the frame body runs it once a frame).

// Runs every stage of one step; returns early once a room change or the game's end is pending.
void GameStep_Run();
