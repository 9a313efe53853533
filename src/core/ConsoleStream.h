#pragma once
// Where the consoles (core/Console.h) echo their text: the process's standard output, or another
// stream for a program whose standard output is its own, as a benchmark's carries its figures.
// It may be set before main runs, from a static initialiser; the files, the system debug output
// and the debugger's capture are not touched.

#include <cstdio>

// Null gives standard output back.
void Console_SetStandardOutputStream(std::FILE* stream);
