/*
 * Answers questions about opcode bytes and data types from fixed tables and switches, with no
 * shared state, so calls may come in any order. Two kinds of width are kept apart: the bytes an
 * operand takes in the code and the bytes an item takes on the value stack.
 */
#include "vm/VMInstruction.h"

namespace {

struct OpcodeName {
    uint8_t opcode;
    const char* name;
};

// Keyed by the whole opcode byte, not by handler index: 0xD9 and 0x99 share index 25 but need
// their own entries. Bit 0x40 is the word's operand flag, which parts push (0xC0) from pushv
// (0x80).
const OpcodeName kOpcodeNames[] = {
    {0xC0, "push"},   {0x80, "pushv"}, {0xC1, "push.l"}, {0xC2, "push.g"}, {0xC3, "push.b"}, {0x84, "push.i"},
    {0x45, "pop"},    {0x05, "popv"},  {0x86, "dup"},    {0x07, "conv"},   {0x08, "mul"},    {0x09, "div"},
    {0x0A, "rem"},    {0x0B, "mod"},   {0x0C, "add"},    {0x0D, "sub"},    {0x0E, "and"},    {0x0F, "or"},
    {0x10, "xor"},    {0x11, "neg"},   {0x12, "not"},    {0x13, "shl"},    {0x14, "shr"},    {0x15, "set"},
    {0xB6, "b"},      {0xB7, "bt"},    {0xB8, "bf"},     {0xD9, "call"},   {0x99, "call"},   {0xBA, "pushenv"},
    {0xBB, "popenv"}, {0x9C, "ret"},   {0x9D, "exit"},   {0x9E, "popz"},   {0xFF, "break"},
};

const OpcodeName kBreakNames[] = {
    {0xF7, "restorearef"}, {0xF8, "savearef"}, {0xF9, "setstatic"}, {0xFA, "isstaticok"}, {0xFB, "setowner"},
    {0xFC, "pushac"},      {0xFD, "popaf"},    {0xFE, "pushaf"},    {0xFF, "chkindex"},
};

} // namespace

uint32_t VM_OperandSize(uint32_t type)
{
    switch (type) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_LONG:
        return 8;
    case VM_TYPE_FLOAT:
    case VM_TYPE_INT:
    case VM_TYPE_BOOL:
    case VM_TYPE_VARIABLE:
    case VM_TYPE_STRING:
        return 4;
    default:
        return 0;
    }
}

// Must agree with the kOperandSize table in VM_InstructionLength, or the two would disagree on
// where the next instruction starts.
uint32_t VM_InterpreterOperandSize(uint32_t type)
{
    return type == VM_TYPE_DEBUG_STRING ? 4 : VM_OperandSize(type);
}

uint32_t VM_StackWidth(uint32_t type)
{
    switch (type) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_LONG:
    case VM_TYPE_STRING:
    case VM_TYPE_DEBUG_STRING:
        return 8;
    case VM_TYPE_FLOAT:
    case VM_TYPE_INT:
    case VM_TYPE_BOOL:
        return 4;
    // A variable is a 4-byte reference in the code but a whole 16-byte value here.
    case VM_TYPE_VARIABLE:
        return 16;
    default:
        return 0;
    }
}

bool VM_IsKnownOpcode(uint8_t opcode)
{
    for (const OpcodeName& entry : kOpcodeNames)
        if (entry.opcode == opcode) return true;
    return false;
}

const char* VM_OpcodeName(uint8_t opcode, uint32_t immediate)
{
    if (opcode == VM_BYTE_BREAK) {
        // The mask drops sign extension: -8 arrives as 0xFFFFFFF8, becomes 0xFFF8, and its low
        // byte 0xF8 finds savearef.
        const uint32_t code = immediate & 0xFFFF;
        if (code >= VM_BREAK_RESTOREAREF)
            for (const OpcodeName& entry : kBreakNames)
                if (entry.opcode == (code & 0xFF)) return entry.name;
        return "break";
    }
    for (const OpcodeName& entry : kOpcodeNames)
        if (entry.opcode == opcode) return entry.name;
    return "unknown";
}
