/*
 * Defines the time-source stage and the registration routine with empty bodies.
 */
#include "runner/TimeSource.h"

void TimeSources_Update() {}
void RegisterTimeSourceFunctions() {}
