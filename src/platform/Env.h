#pragma once
// Env: reading the process environment as UTF-8.

// A new copy of the variable's value, released with std::free, or null when it is not set.
// Names are matched exactly: Linux environment names are case-sensitive.
char* Env_GetVariableUTF8(const char* name);
