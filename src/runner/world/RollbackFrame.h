#pragma once
// The current rollback frame as the runner keeps it: the frame a rollback game simulates, which
// a restore sets to the frame it went back to.

#include <cstdint>

int64_t Run_GetRollbackFrame();
void Run_SetRollbackFrame(int64_t frame);
