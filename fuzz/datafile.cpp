// Fuzz target: the data file's container walk and general chunk readers, through the loader's
// two passes and the preparation, as the runner runs them on a file it has read. A small
// compiled program stands in for the game's, so that scripts and links are bound as well.
// Errors are suppressed, as the raise sites must leave a sane state when a raise returns.

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "core/Error.h"
#include "runner/data/Code.h"
#include "runner/data/CommandLine.h"
#include "runner/data/GameData.h"
#include "runner/shell/GameLoad.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Wiring.h"

namespace {

RValue* Script(PTObjectBase*, PTObjectBase*, RValue* result, int, RValue**)
{
    return result;
}

void Event(PTObjectBase*, PTObjectBase*) {}

RValue* GlobalScript(PTObjectBase*, PTObjectBase*, RValue* result)
{
    return result;
}

LinkEntry s_ownScript{"twl_Script_a", 100000, 0};
LinkEntry s_ownEvent{"twl_Object_o_Step_0", 100001, 0};
CompiledCodeEntry s_entries[] = {
    {"twl_Script_a", CodeFunction_Of(Script), &s_ownScript},
    {"twl_Object_o_Step_0", CodeFunction_Of(Event), &s_ownEvent},
    {"twl_GlobalScript_g", CodeFunction_Of(GlobalScript), nullptr},
};
LinkEntry s_variable{"gold", -1, 0};
LinkEntry* s_variableLinks[] = {&s_variable, nullptr};
LinkEntry s_function{"@@This@@", 0, 0};
LinkEntry* s_functionLinks[] = {&s_function, nullptr};

bool FillLink(CompiledCodeLink* link)
{
    link->globalCount = 1;
    link->instanceCount = 1;
    link->entryCount = 3;
    link->entries = s_entries;
    link->variableLinks = s_variableLinks;
    link->functionLinks = s_functionLinks;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_QuietConsoles();
    Wiring_Install();
    Code_SetLinkFiller(FillLink); // the stand-in program's code instead of this program's
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    ErrorSuppressionScope suppressed;
    g_Switches = RunnerSwitches{};
    Code_FillLink();
    GameData_SetImage(input, size);
    const DataImage& image = GameData_Image();
    if (ReadChunkHeaders(image.base, image.size) && LoadGameData()) PrepareGame();
    Runtime_Reset(); // every input starts from a clean runtime, so that a finding replays alone
    return 0;
}
