#pragma once
// Run counters of the room-change test program's "No More Lives" and "No More Health" events.

extern int g_noMoreLivesRuns;
extern int g_noMoreHealthRuns;
