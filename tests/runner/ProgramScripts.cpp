#include "ProgramScripts.h"

#include "script/Kit.h"

using namespace twl;

int g_programSetupRuns = 0;
int g_programSteps = 0;

namespace {

// A function link by a script's name: the binding resolves it to the script's id.
const Function f_add_one("twl_Script_runner_test_add_one");

} // namespace

// function runner_test_add_one(n) { return n + 1; }
TWL_SCRIPT(runner_test_add_one)
{
    frame.line(1);
    return frame.arg(0) + Real(1);
}

// function runner_test_twice(n) { return runner_test_add_one(runner_test_add_one(n)); }
TWL_SCRIPT(runner_test_twice)
{
    frame.line(1);
    return Call(f_add_one, self, other, Call(f_add_one, self, other, frame.arg(0)));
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
