#pragma once
// The bytecode's instruction word, its data types and their widths, the opcode bytes with their
// names, the variable reference operand, and the opcode table of handlers.
//
// Invariants:
// - An instruction is one little-endian u32 word and, when bit 30 is set, an operand of the size
//   the interpreter's table gives its first data type; every operand is 4 or 8 bytes, so every
//   instruction starts at a multiple of 4 from the start of its code.
// - The value stack grows towards lower addresses; the stack position is the first byte of the
//   item on top, items of different widths packed without gaps.

#include <cstdint>

struct VMExecContext;

// (instruction word, stack position, the operand (the byte after the word), context) -> the new
// stack position.
using VMHandler = uint8_t* (*)(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExecContext* context);

enum VMDataType : uint32_t {
    VM_TYPE_DOUBLE = 0,
    VM_TYPE_FLOAT = 1,
    VM_TYPE_INT = 2,
    VM_TYPE_LONG = 3,
    VM_TYPE_BOOL = 4,
    VM_TYPE_VARIABLE = 5,
    VM_TYPE_STRING = 6,
    VM_TYPE_DEBUG_STRING = 7,
    VM_TYPE_DELETE = 8,
    VM_TYPE_UNDEFINED = 9,
    VM_TYPE_EMPTY = 15,
};

// Handler indices: the low five bits of the opcode byte.
enum VMHandlerIndex : uint32_t {
    VM_OP_PUSH = 0,
    VM_OP_PUSH_LOCAL = 1,
    VM_OP_PUSH_GLOBAL = 2,
    VM_OP_PUSH_BUILTIN = 3,
    VM_OP_PUSH_IMMEDIATE = 4,
    VM_OP_POP = 5,
    VM_OP_DUP = 6,
    VM_OP_CONV = 7,
    VM_OP_MUL = 8,
    VM_OP_DIV = 9,
    VM_OP_REM = 10,
    VM_OP_MOD = 11,
    VM_OP_ADD = 12,
    VM_OP_SUB = 13,
    VM_OP_AND = 14,
    VM_OP_OR = 15,
    VM_OP_XOR = 16,
    VM_OP_NEG = 17,
    VM_OP_NOT = 18,
    VM_OP_SHL = 19,
    VM_OP_SHR = 20,
    VM_OP_SET = 21,
    VM_OP_BRANCH = 22,
    VM_OP_BRANCH_TRUE = 23,
    VM_OP_BRANCH_FALSE = 24,
    VM_OP_CALL = 25,
    VM_OP_PUSHENV = 26,
    VM_OP_POPENV = 27,
    VM_OP_RET = 28,
    VM_OP_EXIT = 29,
    VM_OP_POPZ = 30,
    VM_OP_BREAK = 31,
};
constexpr uint32_t VM_HANDLER_COUNT = 32;

// Opcode bytes that differ from their handler index's usual byte.
constexpr uint8_t VM_BYTE_CALL_ID = 0xD9;    // the function id is an i operand
constexpr uint8_t VM_BYTE_CALL_VALUE = 0x99; // a function value on the stack
constexpr uint8_t VM_BYTE_BREAK = 0xFF;
constexpr uint32_t VM_BREAKPOINT_WORD = 0xFF0F0000u;

// Break sub-opcodes (the immediate of opcode byte 0xFF, unsigned).
enum VMBreakCode : uint32_t {
    VM_BREAK_STOP = 0,
    VM_BREAK_ISNULLISH = 0xFFF6,
    VM_BREAK_RESTOREAREF = 0xFFF7,
    VM_BREAK_SAVEAREF = 0xFFF8,
    VM_BREAK_SETSTATIC = 0xFFF9,
    VM_BREAK_ISSTATICOK = 0xFFFA,
    VM_BREAK_SETOWNER = 0xFFFB,
    VM_BREAK_PUSHAC = 0xFFFC,
    VM_BREAK_POPAF = 0xFFFD,
    VM_BREAK_PUSHAF = 0xFFFE,
    VM_BREAK_CHKINDEX = 0xFFFF,
};

// Instance targets of variable accesses and pushenv.
constexpr int32_t VM_TARGET_SELF = -1;
constexpr int32_t VM_TARGET_OTHER = -2;
constexpr int32_t VM_TARGET_ALL = -3;
constexpr int32_t VM_TARGET_NOONE = -4;
constexpr int32_t VM_TARGET_GLOBAL = -5;
constexpr int32_t VM_TARGET_BUILTIN = -6;
constexpr int32_t VM_TARGET_LOCAL = -7;
constexpr int32_t VM_TARGET_STACKTOP = -9;
constexpr int32_t VM_TARGET_ELEMENT = -10;
constexpr int32_t VM_TARGET_ARGUMENT = -15;
constexpr int32_t VM_TARGET_STATIC = -16;
constexpr int32_t VM_TARGET_LOWEST = -16;

// The variable reference operand.
constexpr uint32_t VM_VARREF_ID_BITS = 0x07FFFFFFu;
constexpr uint32_t VM_VARREF_CHAINED = 1u << 28;
constexpr uint32_t VM_VARREF_IMMEDIATE_TARGET = 1u << 29;
constexpr uint32_t VM_VARREF_RELATIVE_TARGET = 1u << 30;
constexpr uint32_t VM_VARREF_NO_INDEX = 1u << 31;

// chkindex refuses indices from this one up.
constexpr int32_t VM_ARRAY_INDEX_LIMIT = 32000;

// Function ids the call instruction treats apart.
constexpr int32_t VM_FUNCTION_CALL_BY_INDEX = 499999;

// ---- word fields ----

constexpr uint8_t VM_OpcodeByte(uint32_t word)
{
    return uint8_t(word >> 24);
}
constexpr uint32_t VM_HandlerIndexOf(uint32_t word)
{
    return (word >> 24) & 0x1F;
}
constexpr bool VM_HasOperand(uint32_t word)
{
    return (word & (1u << 30)) != 0;
}
constexpr uint32_t VM_FirstType(uint32_t word)
{
    return (word >> 16) & 0xF;
}
constexpr uint32_t VM_SecondType(uint32_t word)
{
    return (word >> 20) & 0xF;
}
constexpr int16_t VM_Immediate(uint32_t word)
{
    return int16_t(word & 0xFFFF);
}
constexpr uint32_t VM_OperatorMode(uint32_t word)
{
    return (word >> 8) & 0xF;
}
// The signed 23-bit count of 4-byte units from the branching instruction.
constexpr int32_t VM_BranchUnits(uint32_t word)
{
    return int32_t(word << 9) >> 9;
}

// The data file's code walk and the listing: 8 for d and l, 4 for f, i, b, v and s, else 0.
uint32_t VM_OperandSize(uint32_t type);
// The interpreter's: as the above, and 4 for ds, which only the debugger's code carries.
uint32_t VM_InterpreterOperandSize(uint32_t type);
// Bytes an item of the type takes on the value stack (0 for types without an item).
uint32_t VM_StackWidth(uint32_t type);
// The instruction's length in the interpreter's reading: the run loop's step, so a table read
// (the interpreter's operand sizes by first data type) rather than a call.
inline uint32_t VM_InstructionLength(uint32_t word)
{
    constexpr uint8_t kOperandSize[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    return 4 + (VM_HasOperand(word) ? kOperandSize[VM_FirstType(word)] : 0);
}

// The listing's name of an opcode byte (for 0xFF, of the break sub-opcode); "unknown" for bytes
// that name no instruction.
const char* VM_OpcodeName(uint8_t opcode, uint32_t immediate);
// True for the opcode bytes the listing names.
bool VM_IsKnownOpcode(uint8_t opcode);

// The 32 handlers, by handler index (VMOpcodeTable.cpp).
extern const VMHandler g_VMOpcodeTable[VM_HANDLER_COUNT];
