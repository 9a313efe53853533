#include "runner/world/RollbackFrame.h"

namespace {
int64_t s_rollbackFrame = 0;
}

int64_t Run_GetRollbackFrame()
{
    return s_rollbackFrame;
}

void Run_SetRollbackFrame(int64_t frame)
{
    s_rollbackFrame = frame;
}
