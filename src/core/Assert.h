#pragma once
// TWL_ASSERT: the check of a broken contract (a programmer's bug), active in test builds.
//
// Test builds (RUNNER_TEST_BUILD) report the failed condition with its file and line on stderr
// and abort, whatever the build type; every other build compiles the check away entirely (the
// condition is not evaluated, so it costs nothing and may be as dear as it likes). Script and
// data errors are never asserted: they raise the runtime's error or do nothing, as the
// behaviour asks.

#if defined(RUNNER_TEST_BUILD)

[[noreturn]] void Assert_Fail(const char* condition, const char* message, const char* file, int line);

#define TWL_ASSERT(condition, message)                                                                                 \
    (__builtin_expect(!!(condition), 1) ? void(0) : Assert_Fail(#condition, message, __FILE__, __LINE__))

#else

// sizeof keeps the names the condition uses "used" without evaluating anything.
#define TWL_ASSERT(condition, message) ((void)sizeof(!(condition)))

#endif
