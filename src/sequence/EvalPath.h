#pragma once
// The evaluation path stack: the chain of sequences, tracks, keyframes and key data that leads to
// the object being evaluated, outermost first. The update, the instances' set-up walks and the
// drawing push the same chain, so a copy of it (a track path) names one occurrence of a channel
// in all of them. Every push is matched by a pop before the pushing step ends. Main thread only.

#include <cstdint>

class PTObjectBase;

void EvalPath_Push(PTObjectBase* object);
// Nothing when the stack is empty.
void EvalPath_Pop();
int32_t EvalPath_Count();
PTObjectBase* const* EvalPath_Data();
