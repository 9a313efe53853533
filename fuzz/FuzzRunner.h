#pragma once
// The runner's world for the fuzz targets that call built-ins or load saved games: the wiring,
// then a small game packed in memory by the packer's library (FuzzRunner.cpp: one object with
// its events, two rooms with instances, a timeline), loaded, prepared and started headless as
// the runner starts one. Its compiled code is the target's own (FuzzRunner.cpp is compiled into
// each such target, whose compiled-code table comes from its sources).

#include <cstdint>
#include <vector>

struct PackGame;

// The packer's description of the fuzz game.
PackGame FuzzRunner_Game();
// A game packed with the target's own compiled-code table as its manifest.
std::vector<uint8_t> FuzzRunner_Pack(const PackGame& game);

// Once per process: consoles quiet, the wiring, the fuzz game started (its first room's events
// run). Aborts when the game does not start, since every input would then test nothing.
void FuzzRunner_Start();
// The same with a game of the target's own (the fuzz game with what the target adds to it).
void FuzzRunner_Start(const PackGame& game);
// Everything back to the start of a run (the one reset), then the game the process started with
// started again: for an input that changed the world, so that every input starts from the same
// state.
void FuzzRunner_Restart();
