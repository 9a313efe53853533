// Fuzz target: data files whose code is bytecode, through the loader's two passes: the CODE
// records, the VARI and FUNC occurrence chains written into the code, the string table, and the
// verification of every block; then each entry that passed runs from its entry position for the
// global object, under a budget (the run ends at its 32,768th branch, and the value stack stops
// at 1 MB). Every input's run is cleared with the one reset. Errors are suppressed, as the raise
// sites must leave a sane state when a raise returns.
//
// Seeds: "-write_seeds=<folder>" writes games assembled from listings with the packer's library:
// loops, with-blocks over every kind of target, calls of built-ins and scripts (the call by index
// too, and callv of script numbers), recursion, the stack instructions and the extended ones,
// every operator in its typed pairs and modes, the comparison kinds, and the variable forms of
// every instance target.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Assembler.h"
#include "CodeWriters.h"
#include "DataFileWriter.h"
#include "FuzzSupport.h"
#include "GeneralInfoWriter.h"
#include "core/Error.h"
#include "core/ObjectBase.h"
#include "core/RValue.h"
#include "runner/data/Code.h"
#include "runner/data/CommandLine.h"
#include "runner/data/GameData.h"
#include "runner/shell/GameLoad.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Startup.h"
#include "vm/CodeChunk.h"
#include "vm/VMExec.h"

namespace {

constexpr int kPumpsPerRun = 8; // of 4,096 branches each
constexpr int32_t kStackLimit = 1 << 20;
constexpr size_t kEntriesRun = 64;

int s_pumps = 0;

void SpendBudget()
{
    if (++s_pumps >= kPumpsPerRun && g_VMCurrentContext != nullptr)
        VM_RuntimeError(g_VMCurrentContext, "the fuzz run's budget is spent");
}

std::vector<uint8_t> Game(const std::string& listing)
{
    std::vector<AssembledEntry> entries;
    std::string error;
    if (!Assembler_Assemble(listing, "seed.code", &entries, &error)) {
        std::fprintf(stderr, "a seed does not assemble: %s\n", error.c_str());
        std::exit(1);
    }
    std::vector<PackScript> scripts;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name.rfind("twl_Script_", 0) == 0) scripts.push_back({entries[i].name, uint32_t(i), true});
    DataFileWriter file;
    PackGeneral general;
    general.name = "fuzz_bytecode";
    Pack_WriteGeneralInfo(file, general);
    const PackBytecodeReferences named = Pack_WriteBytecodeEntries(file, entries);
    Pack_WriteScripts(file, scripts);
    Pack_WriteFunctions(file, named.functions, true);
    PackVariables variables;
    variables.references = named.variables;
    Pack_WriteVariables(file, variables);
    return file.Finish();
}

void WriteSeeds(const std::string& folder)
{
    const std::pair<const char*, const char*> seeds[] = {
        {"loop", ".code twl_Script_loop\n    push.i 1\ntop:\n    dup.i 0\n    bt @top\n    popz.i\n"
                 "    call.i @@This@@ 0\n    ret.v\n"},
        {"with", ".code twl_Script_with\n    push.i -3\n    pushenv @end\nbody:\n    call.i @@This@@ 0\n"
                 "    popz.v\n    popenv break\n    b @after\nend:\n    popenv @body\nafter:\n"
                 "    push.i -1\n    pushenv @end2\nbody2:\n    call.i @@Other@@ 0\n    push.i -9\n    pushenv @end3\nbody3:\n"
                 "end3:\n    popenv @body3\nend2:\n    popenv @body2\n    exit.i\n"},
        {"calls", ".code twl_Script_calls args=3\n    call.i @@Other@@ 0\n    call.i @@This@@ 0\n"
                  "    call.i twl_Script_callee 2\n    popz.v\n    call.i twl_Script_falls 0\n    ret.v\n"
                  ".code twl_Script_callee args=2 locals=1\n    call.i @@This@@ 0\n    ret.v\n"
                  ".code twl_Script_falls\n    exit.i\n"},
        {"recursion", ".code twl_Script_deep\n    call.i twl_Script_deep 0\n    ret.v\n"},
        {"callv", ".code twl_Script_callv\n    call.i @@This@@ 0\n    push.i 100001\n    conv.i.v\n"
                  "    callv.v 0\n    popz.v\n    call.i @@Other@@ 0\n    call.i @@This@@ 0\n    push.i 100001\n"
                  "    conv.i.v\n    callv.v 1\n    ret.v\n"
                  ".code twl_Script_target args=1\n    call.i @@This@@ 0\n    ret.v\n"},
        {"stack", ".code twl_Script_stack\n    push.i 1\n    push.i 2\n    push.i 3\n    dup.i swap 1 2\n"
                  "    pop.e.i 1\n    popz.i\n    popz.i\n    chkindex\n    popz.i\n"
                  "    call.i @@This@@ 0\n    dup.v 0\n    isnullish\n    popz.i\n    popz.v\n    ret.v\n"},
        {"constants", ".code twl_Script_constants\n    push.d 1.5\n    popz.d\n    push.l -7\n    popz.l\n"
                      "    push.f 2.5\n    popz.f\n    push.b 1\n    popz.b\n    push.e 4\n    popz.i\n"
                      "    ret.e\n"},
        {"operators",
         ".code twl_Script_operators\n    push.i 7\n    push.i 2\n    add.i.i\n    push.d 2.5\n    sub.d.i\n"
         "    push.l 3\n    mul.l.d\n    push.i 0\n    div.i.d\n    push.d 2\n    rem.d.d\n    push.d 1e-11\n"
         "    mod.d.d\n    push.i 12\n    and.i.d\n    push.i 3\n    or.i.d\n    push.i 5\n    xor.i.d\n"
         "    push.i 33\n    shl.i.d\n    push.i 1\n    shr.i.d\n    neg.d.d\n    not.d.d\n    conv.d.v\n"
         "    push.s \"2.7\"\n    add.s.v\n    push.s \"ab\"\n    add.s.v 1\n    push.i 3\n    mul.i.v\n"
         "    push.i 2147483647\n    push.i 1\n    add.i.i\n    push.i -1\n    div.i.i\n    conv.i.s\n    conv.s.b\n"
         "    conv.b.l\n    conv.l.f\n    conv.f.v\n    push.s \"x\"\n    neg.s.d\n    mod.v.v 1\n    not.v.d 2\n"
         "    push.e 4\n    shr.i.v 1\n    ret.v\n"},
        {"compare",
         ".code twl_Script_compare\n    push.d 0.3\n    push.d 0.1\n    set.d.d eq\n    push.s \"abc\"\n"
         "    push.i 5\n    set.i.s lt\n    and.b.b\n    conv.b.v\n    call.i @@This@@ 0\n    set.v.v seq\n"
         "    conv.b.v\n    push.s \"x\"\n    set.s.v in\n    conv.b.v\n    push.d 1\n    set.d.v vle\n"
         "    conv.b.v\n    push.s \"1\"\n    set.s.v veq\n    bt @done\n    push.b 0\n    popz.b\ndone:\n"
         "    call.i @@This@@ 0\n    ret.v\n"},
        {"variables",
         ".code twl_Script_variables args=2\n    push.d 6.5\n    conv.d.v\n    pop.v.v self.score\n"
         "    push.v self.score\n    pop.v.v global.total\n    push.v global.total\n    pop.v.v static.count\n"
         "    push.v static.count\n    pop.v.v other.score\n    push.i 1\n    push.v arg.argument[]\n"
         "    pop.v.v scope.s\n    push.v arg.argument0\n    pop.v.v local.l\n    push.v localorself.l\n"
         "    popz.v\n    call.i @@This@@ 0\n    push.v stacktop.score\n    push.d 2.7\n    conv.d.v\n"
         "    push.i 3\n    conv.i.v\n    push.i 7\n    conv.i.v\n    call.i array_create 2\n    pushv.v element\n"
         "    pop.v.~ scope.s\n    pop.v.u enclosing.s\n    push.v none.s\n    push.v argscope.#1\n"
         "    push.l.v l\n    push.g.v total\n    push.b.v #0\n    popz.v\n    popz.v\n    popz.v\n    popz.v\n"
         "    popz.v\n    popz.v\n    popz.v\n    ret.v\n"},
    };
    for (const auto& [name, listing] : seeds) Fuzz_WriteFile(folder + "/" + name + ".dat", Game(listing));
}

void RunEntries()
{
    const std::vector<BytecodeEntry>& entries = Code_BytecodeEntries();
    for (size_t i = 0; i < entries.size() && i < kEntriesRun; ++i) {
        VMBuffer* buffer = CodeChunk_Buffer(int32_t(i));
        if (buffer == nullptr) continue;
        s_pumps = 0;
        RValue result;
        RValue_MakeUndefined(&result);
        VM::Exec(buffer, int32_t(entries[i].record.entry), entries[i].name, GlobalObject, GlobalObject, &result,
                 nullptr, 0, nullptr);
        RValue_Free(&result);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Fuzz_WriteSeedsIfAsked(*argc, *argv, WriteSeeds);
    Fuzz_QuietConsoles();
    g_Switches = RunnerSwitches{};
    g_Switches.headless = true;
    Runner_EarlyInit();
    VM_SetStackLimitForTests(kStackLimit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    ErrorSuppressionScope suppressed;
    g_Switches = RunnerSwitches{};
    g_Switches.headless = true;
    Runner_EarlyInit();
    VMExec_Hooks().processMessages = SpendBudget; // after the wiring, which installs the window's pump
    Code_FillLink();
    GameData_SetImage(input, size);
    const DataImage& image = GameData_Image();
    if (ReadChunkHeaders(image.base, image.size) && LoadGameData() && Code_IsBytecodeFile()) RunEntries();
    Runtime_Reset(); // every input starts from a clean runtime, so that a finding replays alone
    return 0;
}
