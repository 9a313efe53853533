// Linked into every benchmark: its standard output carries its figures only. The runner's console
// lines (the start-up's, the libraries' traces, warnings) go to standard error, before main runs.

#include <cstdio>

#include "core/ConsoleStream.h"

namespace {

const bool s_consolesOnStandardError = [] {
    Console_SetStandardOutputStream(stderr);
    return true;
}();

} // namespace
