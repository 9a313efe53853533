#pragma once
// DebugWatches: the programs the debugger compiles for watches and breakpoint conditions. A
// program's names are bound to the runner's variable and function ids, its string constants
// published for the run, and its code verified like loaded code before it runs, in the
// interpreter, with errors suppressed and no dialog. A program that does not verify, or that
// raises, evaluates to "Unable to evaluate" (a condition: to no stop).

#include <cstdint>
#include <string>
#include <vector>

class DebugAnswer;
class DebugRequest;
struct RValue;

// Where a function place's id goes: a watch's offset names the id's word, a condition's the
// instruction word before it.
enum class DebugProgramUse { Watch, Condition };

struct DebugProgram {
    std::vector<uint8_t> code;
    std::vector<std::string> strings;
    // False when a place lay outside the code: the program is not run.
    bool placesInside = true;
};

// Reads one program and applies its fix-ups; false when the request ran out.
bool Debug_ReadProgram(DebugRequest& in, DebugProgramUse use, DebugProgram* program);
// Runs the program; false (result "Unable to evaluate") when it did not verify or raised.
bool Debug_EvaluateProgram(const DebugProgram& program, RValue* result);
// Command 10: u32 n, then per program its id and value.
void Debug_EvaluateWatches(DebugAnswer& out, DebugRequest& in);
// A breakpoint condition (a whole program's bytes): true when it evaluated, without an error, to
// a real above 0.5.
bool Debug_ConditionHolds(const uint8_t* bytes, uint32_t size);
