#pragma once
// TempValueArena: scratch memory for texts and values that live until the next reset.
//
// Invariant: a pointer handed out stays valid until TempValueArena_Reset, however much is
// allocated after it. Main thread only.

#include <cstddef>

// n bytes aligned for any scalar type; contents are not cleared.
void* TempValueArena_Alloc(size_t n);

// Empties the arena (once per frame and at each entry of the interpreter); every pointer it
// handed out becomes invalid.
void TempValueArena_Reset();
