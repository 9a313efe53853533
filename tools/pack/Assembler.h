#pragma once
// The bytecode assembler: listings, one instruction a line in the bytecode listing's spelling,
// into code entries for the CODE chunk, with the places where each entry names a function, a
// variable or a string for the FUNC and VARI occurrence chains and the string table.
//
//     .code twl_Object_obj_hello_Create_0 locals=0 args=0   ; a code entry, until the next
//     start:                                                 ; a label
//         push.i 3                                           ; an object index
//         pushenv @done
//     body:
//         push.s "hello"
//         call.i show_debug_message 1
//         popz.v
//     done:
//         popenv @body
//         exit.i
//
// Instructions (T a data type letter: d f i l b v s ds ~ u e):
// - push.T constant (d, f, i, l, b; push.i of a 16-bit number and push.e take the immediate
//   form), push.i @label (the label's byte position in the entry, as a try block's catch or
//   finally position), push.i function (its id, bound through FUNC as a call's), push.s "text" (escapes \" \\ \n \t) or push.s #n (string table entry n), push.v var,
//   push.l.v / push.g.v / push.b.v var (the local, global and built-in pushes), pushv.v target;
// - pop.T.T var (pop.v.~ deletes, pop.v.u stores unset), popv.T.T target, pop.e.T immediate (the
//   stack shuffle), popz.T, dup.T n, dup.T swap a b;
// - the operators mnemonic.T.T [mode] (conv, mul, div, rem, mod, add, sub, and, or, xor, neg,
//   not, shl, shr), set.T.T kind (lt le eq ne ge gt, vlt vgt vle vge, in, veq vne, seq sne, or
//   the number);
// - b, bt, bf, pushenv, popenv @label; popenv break; ret.T, exit.T;
// - call.i function argc (the function by name, or #id), callv.v argc;
// - isnullish, restorearef, savearef, setstatic, isstaticok, setowner, pushac, popaf, pushaf,
//   chkindex, and break n (a raw sub-opcode; break 0 is the breakpoint word).
//
// A variable operand is target.name[suffix]. Targets: self other all noone global builtin local
// localorself stacktop element scope enclosing argscope none arg static, a number (an object index
// or an instance id), +n (n from the first instance id), or popped (the target is on the stack).
// The name is a variable's name, bound through VARI, or #id for a raw id (argscope's packed
// argument and depth). Suffixes: [] pops an array index, [chain] is one step of a chained array
// access (its index popped), [chain-last] the last step.
//
// ".line n" records the source line of the next instruction; ".line n "text"" gives that line's
// source text too (the entry's source text is its lines so given, the others empty). Text after ';' (outside a string)
// is a comment.

#include <cstdint>
#include <string>
#include <vector>

// A place of an entry's code that names something by name (position: a byte position in the
// entry's code): the operand word of a call, the instruction word of a variable access, the
// operand word of a string push.
struct AssembledName {
    std::string name;
    uint32_t position = 0;
};

struct AssembledLine {
    uint32_t position = 0;
    int32_t line = 0;
    std::string text; // the source line's own text, when the listing gives it
};

struct AssembledEntry {
    std::string name;
    uint16_t locals = 0;
    uint16_t arguments = 0; // the count with its flag bits (flags= sets bits 13-15)
    std::vector<uint8_t> code;
    std::vector<AssembledName> calls;
    std::vector<AssembledName> variables;
    std::vector<AssembledName> strings;
    std::vector<AssembledLine> lines;
};

// Appends the listing's entries; false with "<where>:<line>: <problem>" in *error (nothing
// appended).
bool Assembler_Assemble(const std::string& text, const std::string& where, std::vector<AssembledEntry>* entries,
                        std::string* error);
