/*
 * Prints a failed check's place, message and condition to stderr and then aborts, in test builds
 * only.
 */
#include "core/Assert.h"

#include <cstdio>
#include <cstdlib>

#if defined(RUNNER_TEST_BUILD)

void Assert_Fail(const char* condition, const char* message, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, message, condition);
    std::fflush(stderr);
    std::abort();
}

#endif
