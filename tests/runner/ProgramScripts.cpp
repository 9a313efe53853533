#include "ProgramScripts.h"

#include "RunnerTestNames.h"

using namespace twl;
using namespace runner_tests;

int g_programSetupRuns = 0;
int g_programSteps = 0;

// function runner_test_add_one(n) { return n + 1; }
TWL_SCRIPT(runner_test_add_one)
{
    frame.Line(1);
    return frame.Arg(0) + Real(1);
}

// function runner_test_twice(n) { return runner_test_add_one(runner_test_add_one(n)); }
TWL_SCRIPT(runner_test_twice)
{
    frame.Line(1);
    return Call(f_twl_Script_runner_test_add_one, self, other,
                Call(f_twl_Script_runner_test_add_one, self, other, frame.Arg(0)));
}

// function RunnerTestShape() constructor {}
TWL_CONSTRUCTOR(RunnerTestShape)
{
    return Undefined();
}

// The file's global script: counts its runs.
TWL_GLOBAL_SCRIPT(runner_test_setup)
{
    ++g_programSetupRuns;
    return Undefined();
}

TWL_OBJECT_EVENT(obj_runner_test, Step, 0)
{
    ++g_programSteps;
}
