#include "vm/VMVerify.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>

#include "core/FunctionTable.h"
#include "vm/VMHandlers.h"
#include "vm/VMInstruction.h"
#include "vm/VMOperands.h"

namespace {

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
        // A constant push reads its operand whatever the flag says: without one it would read
        // the next instruction's bytes, or past the block's end.
        if (!VM_HasOperand(word) && first != VM_TYPE_VARIABLE && first != VM_TYPE_STRING && first != VM_TYPE_EMPTY)
            return false;
        return IsValueType(first) || first == VM_TYPE_EMPTY || first == VM_TYPE_DEBUG_STRING;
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

// popenv's way out of a with-block: its type byte is no branch offset.
bool IsWithExit(uint32_t word)
{
    return VM_HandlerIndexOf(word) == VM_OP_POPENV && ((word >> 16) & 0xFF) == 0xF0;
}

bool IsBranch(uint32_t index)
{
    return index == VM_OP_BRANCH || index == VM_OP_BRANCH_TRUE || index == VM_OP_BRANCH_FALSE ||
           index == VM_OP_PUSHENV || index == VM_OP_POPENV;
}

// The items on a path's stack, bottom first. A with-block's frame is one item that only popenv
// removes; a 4-byte integer keeps its value when push.i gave it one (a target of a later access).
constexpr uint8_t kWithFrame = VM_ITEM_WITH_FRAME;

struct Item {
    uint8_t type;
    bool known = false;
    int32_t value = 0;
    bool operator==(const Item& o) const { return type == o.type && known == o.known && value == o.value; }
};

using Stack = std::vector<Item>;

bool IsFourByteInt(uint8_t type)
{
    return type == VM_TYPE_INT || type == VM_TYPE_BOOL;
}

class Flow {
public:
    Flow(const Instruction& insn, Stack stack, std::string* error, int32_t tryHook = -1)
        : m_insn(insn), m_stack(std::move(stack)), m_error(error), m_tryHook(tryHook)
    {}

    // The catch and finally positions of a call of the try hook (-1: none), reached with the
    // stack after the call: the thrown value on top of the stack at the try point.
    int32_t tryTargets[2] = {-1, -1};

    const char* Name() const { return VM_OpcodeName(VM_OpcodeByte(m_insn.word), m_insn.word & 0xFFFF); }

    bool Refuse(const char* what)
    {
        Fail(m_error, m_insn.position, "\"%s\" %s", Name(), what);
        return false;
    }

    // Takes the top item, which must be of the type (a 4-byte integer stands for a bool and the
    // other way round, as the handlers read both as 4 bytes).
    bool Take(uint8_t type, Item* taken = nullptr)
    {
        if (m_stack.empty()) return Refuse("takes an item from an empty stack");
        const Item top = m_stack.back();
        const bool fits = top.type == type || (IsFourByteInt(type) && IsFourByteInt(top.type));
        if (!fits) {
            char text[96];
            std::snprintf(text, sizeof text, "takes an item of type %u where one of type %u lies", type, top.type);
            return Refuse(text);
        }
        m_stack.pop_back();
        Lowered();
        if (taken) *taken = top;
        return true;
    }
    // The fewest items the stack held while the instruction ran: those above are what it read.
    size_t Lowest() const { return m_lowest; }
    void Lowered() { m_lowest = std::min(m_lowest, m_stack.size()); }
    void Put(uint8_t type, bool known = false, int32_t value = 0) { m_stack.push_back(Item{type, known, value}); }

    // The index, target and target values of a variable access, in the order the handlers pop them.
    bool TakeReference(bool push, int32_t* effectiveTarget = nullptr)
    {
        const uint32_t word = m_insn.word;
        int32_t target = VM_Immediate(word);
        if (VM_HasOperand(word)) {
            const uint32_t reference = m_insn.operand;
            const bool noIndex = (reference & VM_VARREF_NO_INDEX) != 0;
            if (push ? !(noIndex && (reference & VM_VARREF_CHAINED) == 0) : !noIndex)
                if (!Take(VM_TYPE_INT)) return false;
            if ((reference & VM_VARREF_IMMEDIATE_TARGET) == 0) {
                Item popped;
                if (!Take(VM_TYPE_INT, &popped)) return false;
                // A target the code computes might be -9 or -10, which read values below it whose
                // types nothing here knows.
                if (!popped.known) return Refuse("takes its instance from a computed integer");
                target = popped.value;
            }
            if ((reference & VM_VARREF_RELATIVE_TARGET) != 0) target += 100000;
        }
        if (effectiveTarget) *effectiveTarget = target;
        if (target == VM_TARGET_STACKTOP) return Take(VM_TYPE_VARIABLE);
        if (target == VM_TARGET_ELEMENT) return Take(VM_TYPE_VARIABLE) && Take(VM_TYPE_VARIABLE);
        return true;
    }

    bool Run(bool* fallsThrough)
    {
        const uint32_t word = m_insn.word;
        const uint32_t first = VM_FirstType(word);
        const uint32_t second = VM_SecondType(word);
        *fallsThrough = true;
        switch (VM_HandlerIndexOf(word)) {
        case VM_OP_PUSH:
            if (first == VM_TYPE_INT && VM_HasOperand(word)) {
                // A constant: an instance id or object index a with-block may name.
                Put(VM_TYPE_INT, true, int32_t(m_insn.operand));
                return true;
            }
            if (first != VM_TYPE_VARIABLE) {
                // A debugger string is pushed as a string is: its holder.
                Put(first == VM_TYPE_EMPTY          ? uint8_t(VM_TYPE_INT)
                    : first == VM_TYPE_DEBUG_STRING ? uint8_t(VM_TYPE_STRING)
                                                    : uint8_t(first));
                return true;
            }
            if (!TakeReference(true)) return false;
            Put(VM_TYPE_VARIABLE);
            return true;
        case VM_OP_PUSH_LOCAL:
        case VM_OP_PUSH_GLOBAL:
        case VM_OP_PUSH_BUILTIN:
            Put(VM_TYPE_VARIABLE);
            return true;
        case VM_OP_PUSH_IMMEDIATE:
            Put(VM_TYPE_INT, true, VM_Immediate(word));
            return true;
        case VM_OP_POP: {
            if (first == VM_TYPE_EMPTY) return Shuffle(second);
            if (first == VM_TYPE_INT && !Take(uint8_t(second))) return false; // pop.i.t: the value first
            int32_t target = 0;
            if (!TakeReference(false, &target)) return false;
            if (first == VM_TYPE_VARIABLE) {
                if (second == VM_TYPE_DELETE) {
                    // The delete form answers with a bool value for the targets it can delete on.
                    if (target == VM_TARGET_LOCAL || (target <= VM_TARGET_STACKTOP && target >= -13))
                        Put(VM_TYPE_VARIABLE);
                    return true;
                }
                if (second != VM_TYPE_UNDEFINED && !Take(uint8_t(second))) return false;
            }
            return true;
        }
        case VM_OP_DUP:
            return second != 0 || Duplicate(first);
        case VM_OP_BRANCH:
            *fallsThrough = false;
            return true;
        case VM_OP_BRANCH_TRUE:
        case VM_OP_BRANCH_FALSE:
            return Take(VM_TYPE_BOOL);
        case VM_OP_CALL: {
            if (VM_OpcodeByte(word) == VM_BYTE_CALL_VALUE && !(Take(VM_TYPE_VARIABLE) && Take(VM_TYPE_VARIABLE)))
                return false;
            const bool tryHook = VM_OpcodeByte(word) == VM_BYTE_CALL_ID && m_tryHook >= 0 &&
                                 int32_t(m_insn.operand) == m_tryHook;
            if (tryHook && VM_Immediate(word) != 2) return Refuse("calls the try hook without its two positions");
            for (int32_t i = 0; i < VM_Immediate(word); ++i) {
                Item argument;
                if (!Take(VM_TYPE_VARIABLE, &argument)) return false;
                if (tryHook) {
                    // Where a throw goes must be known here, so that the code there is followed.
                    if (!argument.known) return Refuse("takes a try block's position from a computed value");
                    tryTargets[i] = argument.value < 0 ? -1 : argument.value;
                }
            }
            Put(VM_TYPE_VARIABLE);
            return true;
        }
        case VM_OP_PUSHENV: {
            if ((word & (1u << 23)) != 0) {
                if (!Take(VM_TYPE_VARIABLE)) return false;
            } else {
                Item target;
                if (!Take(VM_TYPE_INT, &target)) return false;
                if (!target.known) return Refuse("takes its instance from a computed integer");
                if (target.value == VM_TARGET_STACKTOP && !Take(VM_TYPE_VARIABLE)) return false;
            }
            Put(kWithFrame);
            return true;
        }
        case VM_OP_POPENV:
            if (m_stack.empty() || m_stack.back().type != kWithFrame) return Refuse("finds no with-block's frame");
            if (((word >> 16) & 0xFF) == 0xF0) {
                m_stack.pop_back();
                Lowered();
                return true;
            }
            m_stack.pop_back(); // the way on; the branch back keeps the frame (see Targets)
            Lowered();
            return true;
        case VM_OP_RET:
            // The caller's slot and the activation's result are values: what ret returns must be one.
            if (first != VM_TYPE_VARIABLE && first != VM_TYPE_EMPTY) return Refuse("returns an item that is no value");
            *fallsThrough = false;
            return first == VM_TYPE_EMPTY || Take(VM_TYPE_VARIABLE);
        case VM_OP_EXIT:
            *fallsThrough = false;
            return true;
        case VM_OP_POPZ:
            return Take(uint8_t(first));
        case VM_OP_BREAK:
            return Extended();
        default: {
            // The operators: their operands off the top, one item in their place. A pair the
            // typed path does not compute raises, which ends the run, so what follows is never
            // reached with the item typed here.
            const uint32_t handler = VM_HandlerIndexOf(word);
            Item operand;
            if (!Take(uint8_t(first), &operand)) return false;
            if (handler != VM_OP_NEG && handler != VM_OP_NOT && handler != VM_OP_CONV && !Take(uint8_t(second)))
                return false;
            const uint32_t result = VM_OperatorResultType(word);
            // An integer constant made a value keeps its number (a try block's positions).
            const bool keeps = handler == VM_OP_CONV && first == VM_TYPE_INT && result == VM_TYPE_VARIABLE &&
                               VM_OperatorMode(word) == 0 && operand.type == VM_TYPE_INT;
            Put(uint8_t(result == VM_TYPE_EMPTY ? VM_TYPE_VARIABLE : result), keeps && operand.known, operand.value);
            return true;
        }
        }
    }

    Stack& State() { return m_stack; }

private:
    bool Shuffle(uint32_t type)
    {
        // pop.e.t: the top item of type t goes below the o bytes under it; then m bytes are dropped.
        const int32_t moved = int8_t(m_insn.word & 0xFF) * 4;
        const int32_t raised = int8_t((m_insn.word >> 8) & 0xFF) * 4;
        Item top;
        if (!Take(uint8_t(type), &top)) return false;
        if (moved < int32_t(VM_StackWidth(type)) || raised < 0)
            return Refuse("shuffles by a count it cannot keep whole");
        // Whole items of the top's type below it make up the o bytes: each moves up by one.
        const int32_t count = moved / int32_t(VM_StackWidth(type));
        if (count * int32_t(VM_StackWidth(type)) != moved || size_t(count) > m_stack.size())
            return Refuse("shuffles by a count it cannot keep whole");
        for (int32_t i = 0; i < count; ++i)
            if (m_stack[m_stack.size() - 1 - size_t(i)].type != type) return Refuse("shuffles items of another type");
        m_stack.insert(m_stack.end() - count, top);
        return DropBytes(raised);
    }

    bool DropBytes(int32_t bytes)
    {
        while (bytes > 0) {
            if (m_stack.empty() || m_stack.back().type == kWithFrame) return Refuse("drops more than the stack holds");
            bytes -= int32_t(VM_StackWidth(m_stack.back().type));
            m_stack.pop_back();
            Lowered();
        }
        return bytes == 0 || Refuse("drops part of an item");
    }

    bool Duplicate(uint32_t type)
    {
        const uint32_t immediate = m_insn.word & 0xFFFF;
        const bool swap = (immediate & 0x8000) != 0;
        const size_t count = swap ? (immediate & 0x7FF) + ((immediate >> 11) & 15) : (immediate & 0x7FFF) + 1;
        if (swap && type != VM_TYPE_INT && type != VM_TYPE_VARIABLE) return true; // reported, nothing moves
        if (count > m_stack.size()) return Refuse("reaches below its frame");
        for (size_t i = 0; i < count; ++i)
            if (m_stack[m_stack.size() - 1 - i].type != type) return Refuse("copies items of another type");
        if (swap) {
            const size_t a = immediate & 0x7FF;
            std::rotate(m_stack.end() - long(count), m_stack.end() - long(a), m_stack.end());
            return true;
        }
        const Stack copies(m_stack.end() - long(count), m_stack.end());
        m_stack.insert(m_stack.end(), copies.begin(), copies.end());
        return true;
    }

    bool Extended()
    {
        switch (m_insn.word & 0xFFFF) {
        case VM_BREAK_STOP:
            return Refuse("stops for a debugger that loaded code never has");
        case VM_BREAK_ISNULLISH:
            if (!Take(VM_TYPE_VARIABLE)) return false;
            Put(VM_TYPE_VARIABLE);
            Put(VM_TYPE_INT);
            return true;
        case VM_BREAK_ISSTATICOK:
            Put(VM_TYPE_INT);
            return true;
        case VM_BREAK_SETOWNER:
            return Take(VM_TYPE_INT);
        case VM_BREAK_PUSHAC:
        case VM_BREAK_PUSHAF:
            if (!Take(VM_TYPE_INT) || !Take(VM_TYPE_VARIABLE)) return false;
            Put(VM_TYPE_VARIABLE);
            return true;
        case VM_BREAK_POPAF:
            return Take(VM_TYPE_INT) && Take(VM_TYPE_VARIABLE) && Take(VM_TYPE_VARIABLE);
        case VM_BREAK_CHKINDEX:
            if (!Take(VM_TYPE_INT)) return false;
            Put(VM_TYPE_INT);
            return true;
        default:
            return true; // the others touch no item, or report an unhandled break
        }
    }

    const Instruction& m_insn;
    Stack m_stack;
    size_t m_lowest = m_stack.size();
    std::string* m_error;
    int32_t m_tryHook;
};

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
        if (tables.instructionBuilt != nullptr && !tables.instructionBuilt(insn.word))
            return Fail(error, position, "\"%s\" cannot run here", VM_OpcodeName(opcode, insn.word & 0xFFFF));
        if (VM_FirstType(insn.word) == VM_TYPE_DEBUG_STRING && !IsBranch(VM_HandlerIndexOf(insn.word))) {
            if (tables.debugStringCount < 0) return Fail(error, position, "a debugger string in loaded code");
            if (VM_HandlerIndexOf(insn.word) != VM_OP_PUSH || !VM_HasOperand(insn.word))
                return Fail(error, position, "a debugger string outside a push of one");
            if (size > length - position) return Fail(error, position, "the operand runs past the code's end");
            uint32_t index;
            std::memcpy(&index, code + position + 4, 4);
            if (int64_t(index) >= tables.debugStringCount)
                return Fail(error, position, "debugger string %u is beyond the debugger's %lld", index,
                            (long long)tables.debugStringCount);
        }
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
        if (!IsBranch(VM_HandlerIndexOf(insn.word)) || IsWithExit(insn.word)) continue;
        const int64_t target = int64_t(insn.position) + 4 * int64_t(VM_BranchUnits(insn.word));
        if (startAt(target) < 0)
            return Fail(error, insn.position, "the branch to %lld lands on no instruction", (long long)target);
    }

    // A call of the try hook makes its positions places the code may go on from.
    const int32_t tryHook = tables.tryHook >= -1 ? tables.tryHook : Function_FindBuiltin("@@try_hook@@");

    // The item types on every path, flowing from every entry; paths that meet must agree.
    std::vector<std::optional<Stack>> states(instructions.size() + 1);
    std::deque<int32_t> work;
    auto reach = [&](int32_t index, const Stack& stack, uint32_t from) {
        std::optional<Stack>& state = states[size_t(index)];
        if (!state) {
            state = stack;
            work.push_back(index);
            return true;
        }
        if (state->size() != stack.size())
            return Fail(error, from, "paths meet with stacks of %zu and %zu items", state->size(), stack.size());
        bool changed = false;
        for (size_t i = 0; i < stack.size(); ++i) {
            Item& mine = (*state)[i];
            if (mine.type != stack[i].type)
                return Fail(error, from, "paths meet with items of types %u and %u", mine.type, stack[i].type);
            if (mine.known && !(mine == stack[i])) {
                mine.known = false; // the value differs by path: no longer known
                changed = true;
            }
        }
        if (changed) work.push_back(index);
        return true;
    };
    for (uint32_t entry : entries) {
        const int32_t index = startAt(entry);
        if (index < 0) return Fail(error, entry, "the entry lands on no instruction");
        if (!reach(index, Stack{}, entry)) return false;
    }
    while (!work.empty()) {
        const int32_t index = work.front();
        work.pop_front();
        if (size_t(index) == instructions.size()) {
            // Running off the end hands the item on top, if any, to the activation's result.
            const Stack& end = *states[size_t(index)];
            if (!end.empty() && end.back().type != VM_TYPE_VARIABLE)
                return Fail(error, length, "the code ends with an item that is no value on top");
            continue;
        }
        const Instruction& insn = instructions[size_t(index)];
        const Stack before = *states[size_t(index)];
        const uint32_t handler = VM_HandlerIndexOf(insn.word);
        Flow flow(insn, before, error, tryHook);
        bool fallsThrough = true;
        if (!flow.Run(&fallsThrough)) return false;
        for (const int32_t target : flow.tryTargets) {
            if (target < 0) continue;
            const int32_t at = startAt(target);
            if (at < 0 || size_t(at) == instructions.size())
                return Fail(error, insn.position, "the try block's position %d is no instruction", target);
            if (!reach(at, flow.State(), insn.position)) return false;
        }
        const bool branches = IsBranch(handler) && !IsWithExit(insn.word);
        if (branches) {
            const int64_t target = int64_t(insn.position) + 4 * int64_t(VM_BranchUnits(insn.word));
            // pushenv skips to its popenv with the frame pushed; popenv goes back to the body
            // with the frame kept.
            const Stack& taken = handler == VM_OP_POPENV ? before : flow.State();
            if (!reach(startAt(target), taken, insn.position)) return false;
        }
        if (fallsThrough && !reach(index + 1, flow.State(), insn.position)) return false;
    }
    if (tables.itemMap != nullptr) {
        VMItemMap& map = *tables.itemMap;
        map.at.assign(length / 4, VMItemMap::At{});
        map.types.clear();
        std::string unused;
        for (size_t i = 0; i < instructions.size(); ++i) {
            if (!states[i]) continue;
            const Stack& before = *states[i];
            // The flow passed from this state already: it runs again only to say what it reads.
            Flow flow(instructions[i], before, &unused, tryHook);
            bool fallsThrough = true;
            if (!flow.Run(&fallsThrough)) continue;
            VMItemMap::At& at = map.at[instructions[i].position / 4];
            at.first = uint32_t(map.types.size());
            at.count = uint32_t(before.size());
            at.read = uint32_t(before.size() - flow.Lowest());
            for (const Item& item : before) map.types.push_back(item.type);
        }
    }
    return true;
}
