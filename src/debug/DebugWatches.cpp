#include "debug/DebugWatches.h"

#include <cstring>
#include <memory>

#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "core/VariableNames.h"
#include "debug/DebugCommands.h"
#include "debug/DebugDumps.h"
#include "debug/DebugGameData.h"
#include "debug/DebugLink.h"
#include "debug/DebugRequest.h"
#include "runner/data/StringTable.h"
#include "runner/world/Instance.h"
#include "vm/VMBuffer.h"
#include "vm/VMExec.h"
#include "vm/VMVariables.h"
#include "vm/VMVerify.h"

namespace {

const char kUnableToEvaluate[] = "Unable to evaluate";
constexpr uint32_t kVariableKeptBits = 0xF8000000u;
constexpr uint32_t kDebugStringPush = 0xC0070000u;
constexpr size_t kOperandSlack = 16;

uint32_t WordAt(const std::vector<uint8_t>& code, size_t at)
{
    uint32_t word;
    std::memcpy(&word, code.data() + at, 4);
    return word;
}

void PutWord(std::vector<uint8_t>& code, size_t at, uint32_t word)
{
    std::memcpy(code.data() + at, &word, 4);
}

// True when the 4-byte word at at lies inside the code.
bool Inside(const std::vector<uint8_t>& code, uint64_t at)
{
    return at + 4 <= code.size();
}

// A watch or condition is an expression and must end while the game waits for it. Verified code
// can go round only through a backward branch (a with-block's loop ends with its list), so a
// program with one is not run.
bool HasBackwardBranch(const std::vector<uint8_t>& code)
{
    for (size_t at = 0; at + 4 <= code.size();) {
        const uint32_t word = WordAt(code, at);
        const uint32_t index = VM_HandlerIndexOf(word);
        const bool branch = index == VM_OP_BRANCH || index == VM_OP_BRANCH_TRUE || index == VM_OP_BRANCH_FALSE;
        if (branch && !VM_HasOperand(word) && VM_BranchUnits(word) <= 0) return true;
        at += VM_InstructionLength(word);
    }
    return false;
}

bool FunctionExists(int32_t id)
{
    if (id >= FUNCTION_ID_FIRST_EXTENSION) return false;
    if (id >= FUNCTION_ID_FIRST_SCRIPT) return Script_Exists(id - FUNCTION_ID_FIRST_SCRIPT);
    FunctionEntry* entry = nullptr;
    return id >= 0 && Code_Function_GetEntry(id, &entry) && entry != nullptr;
}

bool VariableExists(int32_t id)
{
    return Code_Variable_GetName(nullptr, id) != nullptr;
}

// The instance a watch runs as when no code is running: made once, at (0, 0) with id 0 and
// object 0, in no object's list, and kept for the run.
CInstance* WatchInstance()
{
    static CInstance* instance = new CInstance(0, 0, 0, 0, false);
    return instance;
}

void SetText(RValue* result, const char* text)
{
    RValue_Free(result);
    RValue_SetString(result, text);
}

} // namespace

bool Debug_ReadProgram(DebugRequest& in, DebugProgramUse use, DebugProgram* program)
{
    std::string name;
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> bytes;
    if (!in.Text(&name) || !in.U32(&size) || !in.Bytes(size, &bytes)) return false;
    program->code.assign(bytes.get(), bytes.get() + size);
    std::vector<uint8_t>& code = program->code;

    uint32_t groups = 0;
    // A group is at least its name's count word and its place count.
    if (!in.Count(&groups, 8)) return false;
    for (uint32_t g = 0; g < groups; ++g) {
        std::string variable;
        uint32_t places = 0;
        if (!in.Text(&variable) || !in.Count(&places, 8)) return false;
        for (uint32_t p = 0; p < places; ++p) {
            uint32_t kind = 0;
            uint32_t offset = 0;
            if (!in.U32(&kind) || !in.U32(&offset)) return false;
            if (!Inside(code, uint64_t(offset) + 4)) {
                program->placesInside = false;
                continue;
            }
            const int32_t id = Code_Variable_FindForDebugger(variable.c_str(), int32_t(kind));
            const uint32_t word = WordAt(code, offset + 4);
            PutWord(code, offset + 4, (word & kVariableKeptBits) | (uint32_t(id) & VM_VARREF_ID_BITS));
        }
    }
    if (!in.Count(&groups, 8)) return false;
    for (uint32_t g = 0; g < groups; ++g) {
        std::string function;
        uint32_t places = 0;
        if (!in.Text(&function) || !in.Count(&places, 4)) return false;
        int32_t id = -1;
        if (!Code_Function_Find(function.c_str(), &id)) id = -1;
        for (uint32_t p = 0; p < places; ++p) {
            uint32_t offset = 0;
            if (!in.U32(&offset)) return false;
            const uint64_t at = use == DebugProgramUse::Watch ? offset : uint64_t(offset) + 4;
            if (!Inside(code, at)) {
                program->placesInside = false;
                continue;
            }
            PutWord(code, size_t(at), uint32_t(id));
        }
    }
    uint32_t strings = 0;
    if (!in.Count(&strings, 4)) return false;
    program->strings.resize(strings);
    for (std::string& text : program->strings)
        if (!in.Text(&text)) return false;
    uint32_t pushes = 0;
    if (!in.Count(&pushes, 4)) return false;
    for (uint32_t p = 0; p < pushes; ++p) {
        uint32_t offset = 0;
        if (!in.U32(&offset)) return false;
        if (offset < 4 || !Inside(code, offset - 4)) {
            program->placesInside = false;
            continue;
        }
        PutWord(code, offset - 4, kDebugStringPush);
    }
    return true;
}

bool Debug_EvaluateProgram(const DebugProgram& program, RValue* result)
{
    RValue_Free(result);
    result->SetRawPayload(0);
    result->flags = 0;
    result->kind = VALUE_UNSET;
    if (!program.placesInside || program.code.empty() || HasBackwardBranch(program.code)) {
        SetText(result, kUnableToEvaluate);
        return false;
    }
    // The same check as loaded code: a program that the verifier refuses never runs.
    VMVerifyTables tables;
    tables.stringCount = uint32_t(StringTable_Count());
    tables.debugStringCount = int64_t(program.strings.size());
    tables.functionExists = FunctionExists;
    tables.variableExists = VariableExists;
    std::string fault;
    if (!VM_Verify(program.code.data(), uint32_t(program.code.size()), {0}, tables, &fault)) {
        SetText(result, kUnableToEvaluate);
        return false;
    }
    // Zeroed bytes after the code: a handler that takes an operand its instruction word does not
    // flag (a push.d without bit 30, found by fuzz_debugpacket) reads them instead of the heap.
    auto bytes = std::make_unique<uint8_t[]>(program.code.size() + kOperandSlack);
    std::memcpy(bytes.get(), program.code.data(), program.code.size());
    VMBuffer buffer(std::move(bytes), int32_t(program.code.size()), 0, 0);
    VMBuffer_Prepare(&buffer);

    Debug_SetProgramStrings(&program.strings);
    VM_SetDebugStrings(program.strings.data(), uint32_t(program.strings.size()));
    const int32_t stepMode = Debug_StepMode();
    Debug_SetStepMode(kDebugStepNone);
    bool raised = false;
    {
        ErrorSuppressionScope suppressed;
        VMExecContext* running = g_VMCurrentContext;
        PTObjectBase* self = running != nullptr ? running->self : WatchInstance();
        PTObjectBase* other = running != nullptr ? running->other : WatchInstance();
        PTObjectBase* locals = running != nullptr ? running->locals : nullptr;
        VM::Exec(&buffer, 0, "watch", self, other, result, locals, 0, nullptr);
        raised = suppressed.Seen();
    }
    Debug_SetStepMode(stepMode);
    VM_SetDebugStrings(nullptr, 0);
    Debug_SetProgramStrings(nullptr);
    if (raised) SetText(result, kUnableToEvaluate);
    return !raised;
}

void Debug_EvaluateWatches(DebugAnswer& out, DebugRequest& in)
{
    uint32_t n = 0;
    // A watch is at least its id, the name's count word and five more counts.
    if (!in.Count(&n, 28)) return;
    out.U32(n);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t id = 0;
        DebugProgram program;
        if (!in.U32(&id) || !Debug_ReadProgram(in, DebugProgramUse::Watch, &program)) return;
        RValue value;
        RValue_MakeUndefined(&value);
        Debug_EvaluateProgram(program, &value);
        out.U32(id);
        Debug_WriteValue(out, &value);
        RValue_Free(&value);
    }
}

bool Debug_ConditionHolds(const uint8_t* bytes, uint32_t size)
{
    // The condition is a program as a request would carry it, without the request's header.
    std::vector<uint8_t> request(kDebugRequestHeaderSize, 0);
    request.insert(request.end(), bytes, bytes + size);
    DebugRequest in(request.data(), request.size());
    DebugProgram program;
    if (!Debug_ReadProgram(in, DebugProgramUse::Condition, &program)) return false;
    RValue value;
    RValue_MakeUndefined(&value);
    const bool evaluated = Debug_EvaluateProgram(program, &value);
    const bool holds = evaluated && value.Kind() == VALUE_REAL && value.AsReal() > 0.5;
    RValue_Free(&value);
    return holds;
}
