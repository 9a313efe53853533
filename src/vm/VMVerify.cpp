#include "vm/VMVerify.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>

#include "vm/VMHandlers.h"
#include "vm/VMInstruction.h"

namespace {

constexpr int32_t kUnknown = -1; // a depth the code sets at run time

struct Instruction {
    uint32_t position;
    uint32_t word;
    uint32_t operand; // the first operand word, 0 without one
};

bool Fail(std::string* error, uint32_t position, const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    *error = "at " + std::to_string(position) + ": " + text;
    return false;
}

bool IsValueType(uint32_t type)
{
    return type <= VM_TYPE_STRING;
}

// The data types each family reads; the listing's forms.
bool TypesValid(uint32_t word)
{
    const uint32_t first = VM_FirstType(word);
    const uint32_t second = VM_SecondType(word);
    switch (VM_HandlerIndexOf(word)) {
    case VM_OP_PUSH:
        return IsValueType(first) || first == VM_TYPE_EMPTY;
    case VM_OP_PUSH_LOCAL:
    case VM_OP_PUSH_GLOBAL:
    case VM_OP_PUSH_BUILTIN:
        return first == VM_TYPE_VARIABLE;
    case VM_OP_PUSH_IMMEDIATE:
        return first == VM_TYPE_INT || first == VM_TYPE_EMPTY;
    case VM_OP_POP:
        if (first == VM_TYPE_EMPTY) return IsValueType(second);
        if (first == VM_TYPE_VARIABLE)
            return IsValueType(second) || second == VM_TYPE_DELETE || second == VM_TYPE_UNDEFINED;
        return first == VM_TYPE_INT && IsValueType(second);
    case VM_OP_DUP:
        return IsValueType(first);
    case VM_OP_CALL:
        return VM_OpcodeByte(word) == VM_BYTE_CALL_ID ? first == VM_TYPE_INT : first == VM_TYPE_VARIABLE;
    case VM_OP_RET:
        return IsValueType(first) || first == VM_TYPE_EMPTY;
    case VM_OP_POPZ:
        return IsValueType(first);
    case VM_OP_BRANCH:
    case VM_OP_BRANCH_TRUE:
    case VM_OP_BRANCH_FALSE:
    case VM_OP_PUSHENV:
    case VM_OP_POPENV:
    case VM_OP_EXIT:
    case VM_OP_BREAK:
        return true; // their type bits are an offset or unread
    default:
        return IsValueType(first) && IsValueType(second);
    }
}

bool IsBranch(uint32_t index)
{
    return index == VM_OP_BRANCH || index == VM_OP_BRANCH_TRUE || index == VM_OP_BRANCH_FALSE ||
           index == VM_OP_PUSHENV || index == VM_OP_POPENV;
}

// Bytes a variable access takes off the stack for its reference, or kUnknown.
int32_t ReferenceBytes(uint32_t word, uint32_t reference, bool hasOperand, bool push)
{
    if (!hasOperand) {
        const int32_t target = VM_Immediate(word);
        return target == VM_TARGET_STACKTOP ? 16 : target == VM_TARGET_ELEMENT ? 32 : 0;
    }
    int32_t bytes = 0;
    const bool noIndex = (reference & VM_VARREF_NO_INDEX) != 0;
    if (push ? !(noIndex && (reference & VM_VARREF_CHAINED) == 0) : !noIndex) bytes += 4;
    if ((reference & VM_VARREF_IMMEDIATE_TARGET) == 0) return kUnknown; // -9 and -10 read more
    const int32_t target = VM_Immediate(word);
    if (target == VM_TARGET_STACKTOP) bytes += 16;
    if (target == VM_TARGET_ELEMENT) bytes += 32;
    return bytes;
}

struct Effect {
    int32_t needs = 0;    // bytes the instruction reads from the top
    int32_t change = 0;   // the depth after minus the depth before
    bool unknown = false; // the depth after is set at run time
    bool fallsThrough = true;
};

Effect EffectOf(const Instruction& insn)
{
    const uint32_t word = insn.word;
    const uint32_t first = VM_FirstType(word);
    const uint32_t second = VM_SecondType(word);
    Effect e;
    auto pops = [&e](int32_t bytes, int32_t pushed) {
        e.needs = bytes;
        e.change = pushed - bytes;
    };
    switch (VM_HandlerIndexOf(word)) {
    case VM_OP_PUSH:
        if (first != VM_TYPE_VARIABLE) {
            pops(0, first == VM_TYPE_EMPTY ? 4 : int32_t(VM_StackWidth(first)));
        } else {
            const int32_t bytes = ReferenceBytes(word, insn.operand, VM_HasOperand(word), true);
            if (bytes == kUnknown) {
                e.unknown = true;
                e.needs = VM_HasOperand(word) && (insn.operand & VM_VARREF_NO_INDEX) == 0 ? 8 : 4;
            } else {
                pops(bytes, 16);
            }
        }
        break;
    case VM_OP_PUSH_LOCAL:
    case VM_OP_PUSH_GLOBAL:
    case VM_OP_PUSH_BUILTIN:
        pops(0, 16);
        break;
    case VM_OP_PUSH_IMMEDIATE:
        pops(0, 4);
        break;
    case VM_OP_POP: {
        if (first == VM_TYPE_EMPTY) {
            const int32_t width = int32_t(VM_StackWidth(second));
            const int32_t moved = int8_t(word & 0xFF) * 4;
            const int32_t raised = int8_t((word >> 8) & 0xFF) * 4;
            e.needs = std::max(width, moved < 0 ? width : 2 * moved);
            e.change = -raised;
            break;
        }
        const bool stores = second != VM_TYPE_DELETE && second != VM_TYPE_UNDEFINED;
        const int32_t value = stores ? int32_t(VM_StackWidth(second)) : 0;
        const int32_t bytes = ReferenceBytes(word, insn.operand, VM_HasOperand(word), false);
        const bool deleteForm = second == VM_TYPE_DELETE;
        if (bytes == kUnknown || deleteForm) {
            e.unknown = true;
            e.needs = value;
        } else {
            pops(value + bytes, 0);
        }
        break;
    }
    case VM_OP_DUP: {
        if (second != 0) break;
        const uint32_t immediate = word & 0xFFFF;
        const int32_t width = int32_t(VM_StackWidth(first));
        if ((immediate & 0x8000) == 0) {
            const int32_t bytes = int32_t((immediate & 0x7FFF) + 1) * width;
            pops(bytes, 2 * bytes);
        } else {
            e.needs = int32_t((immediate & 0x7FF) + ((immediate >> 11) & 15)) * width;
        }
        break;
    }
    case VM_OP_BRANCH:
        e.fallsThrough = false;
        break;
    case VM_OP_BRANCH_TRUE:
    case VM_OP_BRANCH_FALSE:
        pops(4, 0);
        break;
    case VM_OP_CALL: {
        const int32_t count = VM_Immediate(word);
        const int32_t target = VM_OpcodeByte(word) == VM_BYTE_CALL_ID ? 0 : 32;
        pops(target + 16 * count, 16);
        break;
    }
    case VM_OP_PUSHENV:
    case VM_OP_POPENV:
        e.needs = VM_HandlerIndexOf(word) == VM_OP_PUSHENV ? 4 : 0;
        e.unknown = true;
        break;
    case VM_OP_RET:
        e.needs = first == VM_TYPE_EMPTY ? 0 : int32_t(VM_StackWidth(first));
        e.fallsThrough = false;
        break;
    case VM_OP_EXIT:
        e.fallsThrough = false;
        break;
    case VM_OP_POPZ:
        pops(int32_t(VM_StackWidth(first)), 0);
        break;
    case VM_OP_BREAK:
        switch (word & 0xFFFF) {
        case VM_BREAK_ISNULLISH:
            pops(16, 20);
            break;
        case VM_BREAK_ISSTATICOK:
            pops(0, 4);
            break;
        case VM_BREAK_SETOWNER:
            pops(4, 0);
            break;
        case VM_BREAK_PUSHAC:
        case VM_BREAK_PUSHAF:
            pops(20, 16);
            break;
        case VM_BREAK_POPAF:
            pops(36, 0);
            break;
        case VM_BREAK_CHKINDEX:
            pops(4, 4);
            break;
        default:
            break;
        }
        break;
    default:
        // The operators read two items (one for the unary ones and conv) and leave one; their
        // handlers check their own items, so the depth after them is left to run time.
        e.unknown = true;
        break;
    }
    return e;
}

bool CheckOperands(const Instruction& insn, const VMVerifyTables& tables, std::string* error)
{
    const uint32_t word = insn.word;
    const uint32_t index = VM_HandlerIndexOf(word);
    const bool variableForm = VM_HasOperand(word) && VM_FirstType(word) == VM_TYPE_VARIABLE &&
                              (index == VM_OP_PUSH || index == VM_OP_PUSH_LOCAL || index == VM_OP_PUSH_GLOBAL ||
                               index == VM_OP_PUSH_BUILTIN);
    const bool variablePop = index == VM_OP_POP && VM_HasOperand(word) && VM_FirstType(word) != VM_TYPE_EMPTY;
    if (variableForm || variablePop) {
        const int32_t id = int32_t(insn.operand & VM_VARREF_ID_BITS);
        if (tables.variableExists == nullptr || !tables.variableExists(id))
            return Fail(error, insn.position, "variable id %d names no variable", id);
    }
    if (index == VM_OP_PUSH && VM_FirstType(word) == VM_TYPE_STRING && VM_HasOperand(word) &&
        insn.operand >= tables.stringCount)
        return Fail(error, insn.position, "string %u is beyond the string table's %u", insn.operand,
                    tables.stringCount);
    if (index == VM_OP_CALL) {
        if (VM_Immediate(word) < 0) return Fail(error, insn.position, "a call of %d arguments", VM_Immediate(word));
        if (VM_OpcodeByte(word) == VM_BYTE_CALL_ID) {
            const int32_t id = int32_t(insn.operand);
            if (id != VM_FUNCTION_CALL_BY_INDEX && (tables.functionExists == nullptr || !tables.functionExists(id)))
                return Fail(error, insn.position, "function id %d names no function", id);
            if (id == VM_FUNCTION_CALL_BY_INDEX && VM_Immediate(word) < 1)
                return Fail(error, insn.position, "a call by index without the index");
        }
    }
    return true;
}

} // namespace

bool VM_Verify(const uint8_t* code, uint32_t length, const std::vector<uint32_t>& entries, const VMVerifyTables& tables,
               std::string* error)
{
    if (length % 4 != 0) return Fail(error, length, "the code's length is no multiple of 4");
    std::vector<Instruction> instructions;
    std::vector<int32_t> indexAt(length / 4 + 1, -1);
    for (uint32_t position = 0; position < length;) {
        Instruction insn{position, 0, 0};
        std::memcpy(&insn.word, code + position, 4);
        const uint32_t size = VM_InstructionLength(insn.word);
        const uint8_t opcode = VM_OpcodeByte(insn.word);
        if (!VM_IsKnownOpcode(opcode)) return Fail(error, position, "unknown opcode 0x%02X", opcode);
        if (!(tables.handlerBuilt ? tables.handlerBuilt : VM_HandlerBuilt)(VM_HandlerIndexOf(insn.word)))
            return Fail(error, position, "\"%s\" cannot run here", VM_OpcodeName(opcode, insn.word & 0xFFFF));
        if (VM_FirstType(insn.word) == VM_TYPE_DEBUG_STRING && !IsBranch(VM_HandlerIndexOf(insn.word)))
            return Fail(error, position, "a debugger string in loaded code");
        if (!TypesValid(insn.word))
            return Fail(error, position, "\"%s\" does not take the data types %u and %u",
                        VM_OpcodeName(opcode, insn.word & 0xFFFF), VM_FirstType(insn.word), VM_SecondType(insn.word));
        if (size > length - position) return Fail(error, position, "the operand runs past the code's end");
        if (size > 4) std::memcpy(&insn.operand, code + position + 4, 4);
        if (!CheckOperands(insn, tables, error)) return false;
        indexAt[position / 4] = int32_t(instructions.size());
        instructions.push_back(insn);
        position += size;
    }
    indexAt[length / 4] = int32_t(instructions.size()); // the end: running there ends the code

    auto startAt = [&](int64_t position) -> int32_t {
        if (position < 0 || position > int64_t(length) || position % 4 != 0) return -1;
        return indexAt[size_t(position / 4)];
    };
    for (const Instruction& insn : instructions) {
        if (!IsBranch(VM_HandlerIndexOf(insn.word))) continue;
        const int64_t target = int64_t(insn.position) + 4 * int64_t(VM_BranchUnits(insn.word));
        if (startAt(target) < 0)
            return Fail(error, insn.position, "the branch to %lld lands on no instruction", (long long)target);
    }

    // Depths in bytes above the frame, flowing from every entry.
    std::vector<int32_t> depth(instructions.size() + 1, -2); // -2: not reached
    std::deque<int32_t> work;
    auto reach = [&](int32_t index, int32_t value) {
        if (depth[size_t(index)] == -2) {
            depth[size_t(index)] = value;
            work.push_back(index);
        } else if (depth[size_t(index)] != value && depth[size_t(index)] != kUnknown) {
            depth[size_t(index)] = kUnknown; // paths disagree: the handlers check at run time
            work.push_back(index);
        }
    };
    for (uint32_t entry : entries) {
        const int32_t index = startAt(entry);
        if (index < 0) return Fail(error, entry, "the entry lands on no instruction");
        reach(index, 0);
    }
    while (!work.empty()) {
        const int32_t index = work.front();
        work.pop_front();
        if (size_t(index) == instructions.size()) continue;
        const Instruction& insn = instructions[size_t(index)];
        const int32_t before = depth[size_t(index)];
        const Effect effect = EffectOf(insn);
        if (before != kUnknown && effect.needs > before)
            return Fail(error, insn.position, "\"%s\" takes %d bytes from a stack of %d",
                        VM_OpcodeName(VM_OpcodeByte(insn.word), insn.word & 0xFFFF), effect.needs, before);
        int32_t after = kUnknown;
        if (before != kUnknown && !effect.unknown) after = before + effect.change;
        if (before != kUnknown && !effect.unknown && after < 0)
            return Fail(error, insn.position, "the stack shuffle raises the stack above its frame");
        const uint32_t handler = VM_HandlerIndexOf(insn.word);
        if (IsBranch(handler)) {
            const int64_t target = int64_t(insn.position) + 4 * int64_t(VM_BranchUnits(insn.word));
            reach(startAt(target), after);
        }
        if (effect.fallsThrough) reach(index + 1, after);
    }
    return true;
}
