#pragma once
// The run loops' form of a code buffer: one decoded record a instruction (its operands taken out
// of the word and the variable reference once, at preparation), and at the head of a run of
// instructions that compute one number the record of the whole run. The loops (vm/VMRunLoop.cpp)
// dispatch on the record's code; an instruction whose record has no form of its own runs its
// handler.
//
// Invariants:
// - ops[k] belongs to instruction k of the handler table (vm/VMBuffer.h); ops[count] is the end.
//   A branch's record holds its target as a distance in records.
// - A record's inline form gives what the instruction's handler gives, in the fast loop's
//   prepared table and in the debugger's opcode table alike; where the operands are not what the
//   inline form computes (a value that is no plain number, a slot out of range, an unset value)
//   the instruction runs its handler instead, so every report stays the handler's.
// - A fused record (span above 1) heads the instructions it covers, whose own records stay as
//   they are: a branch into the run lands on them. When its operands are not plain numbers it
//   runs its first instruction alone (its plain form) and goes on from the next one.

#include <cstdint>

class CCode;
class VMBuffer;

// The plain forms, in the order of the loops' label tables.
#define TWL_VM_OP_CODES(X)                                                                                            \
    X(General)                                                                                                        \
    X(End)                                                                                                            \
    X(Breakpoint)                                                                                                     \
    X(PushInt)                                                                                                        \
    X(PushWide)                                                                                                       \
    X(PushLocal)                                                                                                      \
    X(PushLocalVariable)                                                                                              \
    X(PushArgument)                                                                                                   \
    X(PushMember)                                                                                                     \
    X(PushLocalElement)                                                                                               \
    X(PopLocal)                                                                                                       \
    X(PopLocalElement)                                                                                                \
    X(PopMember)                                                                                                      \
    X(PopDiscard)                                                                                                     \
    X(PopValue)                                                                                                       \
    X(ConvIntToValue)                                                                                                 \
    X(ConvValueToInt)                                                                                                 \
    X(AddVV)                                                                                                          \
    X(AddIV)                                                                                                          \
    X(SubVV)                                                                                                          \
    X(SubIV)                                                                                                          \
    X(MulVV)                                                                                                          \
    X(MulIV)                                                                                                          \
    X(ModVV)                                                                                                          \
    X(ModIV)                                                                                                          \
    X(CompareVV)                                                                                                      \
    X(CompareIV)                                                                                                      \
    X(Branch)                                                                                                         \
    X(BranchTrue)                                                                                                     \
    X(BranchFalse)                                                                                                    \
    X(CallScript)                                                                                                     \
    X(CallValue)                                                                                                      \
    X(ReturnValue)                                                                                                    \
    X(PushElementByLocal)                                                                                             \
    X(StoreElementByLocal)                                                                                            \
    X(PushIntAsReal)                                                                                                  \
    X(PushLocalAndMember)

// Two element runs fuse too, their index a local converted as conv.v.i converts it: a push of a
// local array's element (push of the index, conv.v.i, push.v local.a[]; PushElementByLocal, left
// the index's slot) and a store into one (push of a local, push of the index, conv.v.i,
// pop.v.v local.a[]; StoreElementByLocal, left the value's slot, right the index's); target is the
// array's slot. So do an integer pushed and made a value (push.i, conv.i.v; PushIntAsReal, a the
// integer), and a struct in a local pushed twice with the second copy's member taken in its place
// (push.l.v p, push.l.v p, push.v stacktop.m, as a method call on p pushes its target and function;
// PushLocalAndMember, left p's slot; the member's own record keeps its id and hint).

// Where a fused record's operand comes from.
enum VMOperandSource : uint8_t {
    VM_SOURCE_LOCAL,    // a slot of the locals object (push.l.v, or push.v of the whole local)
    VM_SOURCE_ARGUMENT, // an argument of the running function (push.v of argument k, by either target)
    VM_SOURCE_INT,      // an integer pushed with the instruction (push.i, push.e)
};

// The operator a fused record computes: an arithmetic one, or a comparison kind 1 to 6.
enum VMFusedOperator : uint8_t {
    VM_FUSED_ADD,
    VM_FUSED_SUB,
    VM_FUSED_MUL,
    VM_FUSED_MOD,
    VM_FUSED_COMPARE,
};
constexpr uint32_t VM_FUSED_ARITHMETIC_COUNT = 4;

// The fused forms, each one label of its shape (the sources of its two operands) and operator,
// so that the loops decide neither at run time: a store into a local (two pushes, the operator,
// pop.v.v), a push (two pushes and the operator) and a branch (two pushes, set, bt or bf).
#define TWL_VM_FUSED_SHAPES(X, form)                                                                                  \
    X(form, LocalLocal, VM_SOURCE_LOCAL, VM_SOURCE_LOCAL)                                                             \
    X(form, LocalArgument, VM_SOURCE_LOCAL, VM_SOURCE_ARGUMENT)                                                       \
    X(form, LocalInt, VM_SOURCE_LOCAL, VM_SOURCE_INT)                                                                 \
    X(form, ArgumentLocal, VM_SOURCE_ARGUMENT, VM_SOURCE_LOCAL)                                                       \
    X(form, ArgumentArgument, VM_SOURCE_ARGUMENT, VM_SOURCE_ARGUMENT)                                                 \
    X(form, ArgumentInt, VM_SOURCE_ARGUMENT, VM_SOURCE_INT)
constexpr uint32_t VM_FUSED_SHAPE_COUNT = 6;
#define TWL_VM_FUSED_OPERATORS(X, form, shape, leftFrom, rightFrom)                                                           \
    X(form, shape, leftFrom, rightFrom, Add, VM_FUSED_ADD)                                                                    \
    X(form, shape, leftFrom, rightFrom, Sub, VM_FUSED_SUB)                                                                    \
    X(form, shape, leftFrom, rightFrom, Mul, VM_FUSED_MUL)                                                                    \
    X(form, shape, leftFrom, rightFrom, Mod, VM_FUSED_MOD)

enum VMOpCode : uint16_t {
#define TWL_VM_OP_ENUM(name) VM_OPC_##name,
    TWL_VM_OP_CODES(TWL_VM_OP_ENUM)
#undef TWL_VM_OP_ENUM
#define TWL_VM_FUSED_ENUM(form, shape, leftFrom, rightFrom, name, op) VM_OPC_##form##shape##name,
#define TWL_VM_FUSED_ENUM_SHAPE(form, shape, leftFrom, rightFrom) TWL_VM_FUSED_OPERATORS(TWL_VM_FUSED_ENUM, form, shape, leftFrom, rightFrom)
        TWL_VM_FUSED_SHAPES(TWL_VM_FUSED_ENUM_SHAPE, Store) TWL_VM_FUSED_SHAPES(TWL_VM_FUSED_ENUM_SHAPE, Push)
#undef TWL_VM_FUSED_ENUM_SHAPE
#undef TWL_VM_FUSED_ENUM
#define TWL_VM_FUSED_BRANCH_ENUM(form, shape, leftFrom, rightFrom) VM_OPC_##form##shape,
            TWL_VM_FUSED_SHAPES(TWL_VM_FUSED_BRANCH_ENUM, Branch)
#undef TWL_VM_FUSED_BRANCH_ENUM
                VM_OPC_COUNT
};
static_assert(VM_OPC_PushLocalLocalAdd == VM_OPC_StoreLocalLocalAdd + VM_FUSED_SHAPE_COUNT * VM_FUSED_ARITHMETIC_COUNT);
static_assert(VM_OPC_BranchLocalLocal == VM_OPC_PushLocalLocalAdd + VM_FUSED_SHAPE_COUNT * VM_FUSED_ARITHMETIC_COUNT);

struct VMFusedOperands {
    int32_t left;   // slot or argument number
    int32_t right;  // slot, argument number or the integer
    int32_t target; // the local's slot it stores into, or the branch's distance in records
    uint8_t mask;   // a comparison's kind as its mask (VM_CompareMask)
    bool branchIfTrue;
};

// A script call's callee, resolved at the call's first run and kept while the script table is the
// one it came from (g_ScriptTableGeneration).
struct VMCallTarget {
    CCode* code;
    uint32_t generation;
};

// 32 bytes, so that a record's index is its distance from the first shifted.
struct VMOp {
    uint16_t code;  // what the loops run here
    uint16_t plain; // the instruction alone
    int32_t position; // of the instruction, in bytes from the start of the code
    // The instruction's operands, by form: a a slot, an argument number, a member's id, a branch's
    // distance in records, a function id, a comparison's mask; b an argument count, an instance
    // target or a flag.
    int32_t a;
    int16_t b;
    uint8_t span; // instructions the record covers
    uint8_t spare;
    union {
        int64_t wide;          // an 8-byte constant (push.d, push.l)
        mutable uint32_t hint; // a member access's guess at where the member lies (vm/VMVariables.h)
        VMFusedOperands fused; // a fused record's, whose own instruction is a push of a local or argument
        mutable VMCallTarget callee; // a script call's (call.i of a script id)
    };
};
static_assert(sizeof(VMOp) == 32);

// The records of a buffer's instructions in code order and the end's (count + 1), after its
// handler and offset tables are built; freed with delete[]. *readsLocals: some instruction may
// read or write the running function's locals object (push.l, the local, local-or-self, scope
// chain and enclosing-scope targets, an enclosing function's argument, a target the code
// computes); code without one runs without a locals object.
VMOp* VM_BuildOps(const VMBuffer* buffer, int32_t count, bool* readsLocals);
