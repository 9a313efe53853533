#include "runner/GameStep.h"

#include "runner/GameSave.h"
#include "runner/Profiler.h"
#include "runner/StepStages.h"
#include "runner/TimeSource.h"

// The stages arrive with the game step itself; until then a step only applies a queued game
// load, which happens at the start of the frame body.
void GameStep_Run()
{
    GameSave_ApplyPendingLoad();
}
