#include "runner/GameStep.h"

// The stages arrive with the game step itself; until then a step changes nothing, so the
// frame around it can run, pace and present.
void GameStep_Run()
{
}
