// The operator handlers on a stack of the test's own: the pair table of every two-operand
// handler over the declared types d, f, i, l, b, s and v (a variable of each kind on either
// side), the same pairs through compiled code's operators where the rule is shared, and each
// handler's edge cases with their exact results and messages.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "VMTestWords.h"
#include "core/Array.h"
#include "core/Compare.h"
#include "core/Error.h"
#include "core/Exceptions.h"
#include "core/ObjectBase.h"
#include "core/Operators.h"
#include "core/RValue.h"
#include "vm/VMArithmetic.h"
#include "vm/VMBitwise.h"
#include "vm/VMExec.h"
#include "vm/VMHandlers.h"
#include "vm/VMOperands.h"
#include "vm/VMVerify.h"

namespace {

using vmtest::Word;

// One operand as the code pushes it.
struct Operand {
    // Decides which of the fields below Push reads and how many bytes it writes.
    uint32_t type = VM_TYPE_DOUBLE;
    double d = 0.0;
    // Serves i, l and b alike; Push narrows it to 32 bits for i and b.
    int64_t l = 0;
    const char* text = nullptr; // s, and a v of kind string
    bool nullString = false;
    RValue value{}; // v of other kinds
};

Operand D(double d)
{
    Operand o;
    o.type = VM_TYPE_DOUBLE;
    o.d = d;
    return o;
}
// The float widens to double without loss, and Push narrows it back to the same float.
Operand F(float f)
{
    Operand o;
    o.type = VM_TYPE_FLOAT;
    o.d = f;
    return o;
}
Operand I(int32_t i)
{
    Operand o;
    o.type = VM_TYPE_INT;
    o.l = i;
    return o;
}
Operand L(int64_t l)
{
    Operand o;
    o.type = VM_TYPE_LONG;
    o.l = l;
    return o;
}
// Takes an int32 rather than a bool, so a test can push a bool slot that holds something else,
// such as the 5 in the conversion table.
Operand B(int32_t b)
{
    Operand o;
    o.type = VM_TYPE_BOOL;
    o.l = b;
    return o;
}
// A null text pushes a null holder, which is not the same as a holder with empty text; the
// handlers have to take both.
Operand S(const char* text)
{
    Operand o;
    o.type = VM_TYPE_STRING;
    o.text = text;
    o.nullString = text == nullptr;
    return o;
}
// Copies the value as it stands and takes no reference. For an array the caller must bring one of
// its own for each operand, because the handler consumes it.
Operand V(const RValue& value)
{
    Operand o;
    o.type = VM_TYPE_VARIABLE;
    o.value = value;
    return o;
}
// No string exists yet: the kind is only a mark, and Push makes a new string from the text each
// time. An operand in a table can therefore be pushed more than once.
Operand VStr(const char* text)
{
    Operand o;
    o.type = VM_TYPE_VARIABLE;
    o.text = text;
    o.value.kind = VALUE_STRING;
    return o;
}

RValue Real(double d)
{
    RValue v;
    RValue_MakeReal(&v, d);
    return v;
}
RValue Int32(int32_t i)
{
    RValue v;
    RValue_MakeInt32(&v, i);
    return v;
}
RValue Int64(int64_t i)
{
    RValue v;
    RValue_MakeInt64(&v, i);
    return v;
}
RValue Bool(bool b)
{
    RValue v;
    RValue_MakeBool(&v, b);
    return v;
}
RValue Undefined()
{
    RValue v;
    RValue_MakeUndefined(&v);
    return v;
}
// Not the same as Undefined(): the mode variants throw a reference error for an unset operand, and
// several handlers word their reports for the two differently.
RValue Unset()
{
    RValue v;
    RValue_MakeUnset(&v);
    return v;
}
RValue Null()
{
    RValue v;
    RValue_MakeNull(&v);
    return v;
}
// The address is never followed. Its number matters only where a pointer is converted to int64 and
// must come out as 0x1000.
RValue Pointer()
{
    RValue v;
    RValue_MakePtr(&v, reinterpret_cast<void*>(0x1000));
    return v;
}

// A value stack of the test's own; items pushed left first, so the right one is on top.
class Stack {
public:
    // Fills the block with a nonzero pattern, so a handler that leaves result bytes unwritten does
    // not pass by finding zeros there.
    Stack() { std::memset(m_bytes, 0x78, sizeof m_bytes); }
    // Releases only the result item a test has claimed with Owns. Operands are the handler's to
    // consume and are never released from here.
    ~Stack() { Clear(); }

    // Writes one operand in the layout the handlers read: 8 bytes for d, l and s, 4 for f, i and
    // b, 16 for v. The right operand is pushed last and so lies on top. A type without a case,
    // such as the debug string, pushes nothing.
    void Push(const Operand& o)
    {
        switch (o.type) {
        case VM_TYPE_DOUBLE:
            Put(&o.d, 8);
            break;
        case VM_TYPE_FLOAT: {
            const float f = float(o.d);
            Put(&f, 4);
            break;
        }
        case VM_TYPE_INT:
        case VM_TYPE_BOOL: {
            const int32_t i = int32_t(o.l);
            Put(&i, 4);
            break;
        }
        case VM_TYPE_LONG:
            Put(&o.l, 8);
            break;
        case VM_TYPE_STRING: {
            // Each push makes a holder of its own, whose reference goes to the handler along with
            // the slot.
            RefString* holder = o.nullString ? nullptr : VM_MakeHolder(o.text, std::strlen(o.text));
            Put(&holder, 8);
            break;
        }
        case VM_TYPE_VARIABLE: {
            RValue v = o.value;
            if (o.text != nullptr) {
                // VStr has marked the value as a string without giving it a holder. It is made
                // undefined first, so that RValue_MakeString does not start from a string that is
                // not there.
                RValue_MakeUndefined(&v);
                RValue_MakeString(&v, o.text);
            }
            Put(&v, 16);
            break;
        }
        default:
            break;
        }
    }
    uint8_t* Top() { return m_sp; }
    uint8_t* End() { return m_bytes + sizeof m_bytes; }
    void SetTop(uint8_t* sp) { m_sp = sp; }
    // Bytes in use. After a successful call this is the width of the result, or 0 when the
    // operands went and nothing was pushed.
    int32_t Width() const { return int32_t(m_bytes + sizeof m_bytes - m_sp); }

    // This and the readers below copy the bytes out instead of casting the pointer, because an
    // 8-byte item may start at an address that is only a multiple of 4.
    double ReadReal() const
    {
        double d;
        std::memcpy(&d, m_sp, 8);
        return d;
    }
    float ReadFloat() const
    {
        float f;
        std::memcpy(&f, m_sp, 4);
        return f;
    }
    int32_t ReadInt32() const
    {
        int32_t i;
        std::memcpy(&i, m_sp, 4);
        return i;
    }
    int64_t ReadInt64() const
    {
        int64_t l;
        std::memcpy(&l, m_sp, 8);
        return l;
    }
    RefString* ReadHolder() const
    {
        RefString* h;
        std::memcpy(&h, m_sp, 8);
        return h;
    }
    // A copy: the stack is only 4-aligned.
    RValue ReadValue() const
    {
        RValue v;
        std::memcpy(static_cast<void*>(&v), m_sp, 16);
        return v;
    }
    // A null holder and a holder without text both read as the empty string, so this alone does
    // not tell them apart.
    std::string HolderText() const
    {
        RefString* h = ReadHolder();
        return h != nullptr && h->m_text != nullptr ? h->m_text : "";
    }

    // The result item, once read: strings and values are released.
    void Clear()
    {
        if (m_resultType == VM_TYPE_STRING) {
            if (RefString* h = ReadHolder()) RefString_Release(h);
        } else if (m_resultType == VM_TYPE_VARIABLE) {
            RValue v = ReadValue();
            RValue_Free(&v);
        }
        // Forgetting the type makes a second Clear, such as the destructor's, release nothing.
        m_resultType = VM_TYPE_EMPTY;
    }
    // Tells the stack that the top item is a string or a value it has to release. Call it once the
    // width has been checked and before checks that may leave the test early; with the wrong type,
    // Clear would take other bytes for a pointer.
    void Owns(uint32_t type) { m_resultType = type; }

private:
    void Put(const void* bytes, size_t n)
    {
        m_sp -= n;
        std::memcpy(m_sp, bytes, n);
    }
    alignas(16) uint8_t m_bytes[512];
    uint8_t* m_sp = m_bytes + sizeof m_bytes;
    uint32_t m_resultType = VM_TYPE_EMPTY;
};

// What a handler left: the message it raised (empty for none) and the stack.
struct Outcome {
    std::string error;
    bool raised = false;
};

// Calls one handler directly, without an engine around it, and turns a raised error into an
// Outcome. After a throw the stack position is still that of the pushed operands, as SetTop was
// not reached, so the tests look only at the message then.
Outcome Call(VMHandler handler, uint32_t word, Stack& stack)
{
    // A fresh context for each call, so an error noted in one cannot reach the next.
    VMExecContext context;
    Outcome outcome;
    try {
        stack.SetTop(handler(word, stack.Top(), nullptr, &context));
    } catch (const RuntimeError& error) {
        outcome.raised = true;
        outcome.error = error.what();
    }
    return outcome;
}

uint32_t OperatorWord(uint8_t opcode, uint32_t left, uint32_t right, uint32_t mode = 0)
{
    // The word's first type field is the right operand, the one on top, and the second is the
    // left; the parameters here stand in reading order and are swapped. The mode goes above the
    // low byte of the immediate, so mode 1 is 0x100.
    return Word(opcode, right, left, int32_t(mode << 8));
}

// ---- the pair table ----

struct Handler {
    // One operator's row of expectations: how to call it, the exact message for a pair it does not
    // compute, and what comes out for the others.
    const char* name;
    uint8_t opcode;
    VMHandler handler;
    const char* notComputed;
    // Result letters, rows the left type, columns the right, both in the order d f i l b s v;
    // '.' for a pair the handler does not compute.
    const char* table[7];
    // The value of a numeric result for the fixed operands (left 7, right 2; a bool is 1).
    std::function<double(char left, char right)> value;
    // Null for the operators that never give a string from the fixed operands.
    const char* text; // the text of a string result
};

// The order matters twice: it numbers the rows and columns of the tables, and for the first five
// letters the position is also the type's number, which TypeOf relies on.
constexpr char kLetters[] = "dfilbsv";

// The operands behind the tables' values: 7 on the left and 2 on the right, as text for s and as a
// real variable for v. A bool is 1 on both sides. NumberOf must give the same numbers.
Operand Fixed(char letter, bool left)
{
    switch (letter) {
    case 'd':
        return D(left ? 7 : 2);
    case 'f':
        return F(left ? 7 : 2);
    case 'i':
        return I(left ? 7 : 2);
    case 'l':
        return L(left ? 7 : 2);
    case 'b':
        return B(1);
    case 's':
        return S(left ? "7" : "2");
    default:
        return V(Real(left ? 7 : 2));
    }
}

// For d, f, i, l and b the position in kLetters is the type number; s and v have numbers out of
// that sequence and are named instead.
uint32_t TypeOf(char letter)
{
    return uint32_t(std::strchr(kLetters, letter) - kLetters) < 5 ? uint32_t(std::strchr(kLetters, letter) - kLetters)
           : letter == 's'                                       ? VM_TYPE_STRING
                                                                 : VM_TYPE_VARIABLE;
}

double NumberOf(char letter, bool left)
{
    return letter == 'b' ? 1 : left ? 7 : 2;
}

// The tables are not symmetric. Add computes d with s as a double, but s with d is an execution
// error. A float is computed by none of the operators, on either side. The messages are compared
// letter by letter, so the missing space in DoSub's must stay.
const std::vector<Handler>& Handlers()
{
    // Turns a plain function of two doubles into one of two type letters, by way of NumberOf.
    auto arith = [](double (*op)(double, double)) {
        return [op](char l, char r) { return op(NumberOf(l, true), NumberOf(r, false)); };
    };
    static const std::vector<Handler> handlers = {
        {"add",
         0x0C,
         DoAdd,
         "DoAdd :: Execution Error",
         {"d.dd.dv", ".......", "d.il.iv", "d.ll.lv", ".......", ".....s.", "v.vv.vv"},
         arith([](double a, double b) { return a + b; }),
         "72"},
        {"sub",
         0x0D,
         DoSub,
         "DoSub:: Execution Error",
         {"d.dd.dv", ".......", "d.il.dv", "d.ll.dv", ".......", "d.dd.dv", "v.vv.vv"},
         arith([](double a, double b) { return a - b; }),
         nullptr},
        {"mul",
         0x08,
         DoMul,
         "DoMul :: Execution Error",
         {"d.dd.sv", ".......", "d.il.sv", "d.ll..v", ".......", ".......", "v.vv.vv"},
         arith([](double a, double b) { return a * b; }),
         "2222222"},
        {"div",
         0x09,
         DoDiv,
         "DoDiv :: Execution Error",
         {"d.dd.dv", ".......", "d.il.dv", "d.ll.dv", ".......", "d.dd.dv", "v.vv.vv"},
         [](char l, char r) {
             // Two integers truncate, so 7 / 2 is 3. With a double, a string or a variable on
             // either side the quotient is 3.5; a variable counts here because the one used holds
             // a real.
             const bool integer = (l == 'i' || l == 'l') && (r == 'i' || r == 'l');
             return integer ? 3.0 : 3.5;
         },
         nullptr},
        {"rem",
         0x0A,
         DoRem,
         "DoRem :: Execution Error",
         {"d.dl.dv", ".......", "d.il.dv", "d.ll.dv", ".......", "d.dl.dv", "v.vv.vv"},
         [](char, char) { return 3.0; },
         nullptr},
        {"mod",
         0x0B,
         DoMod,
         "DoMod :: Execution Error",
         {"d.dd.dv", ".......", "d.il.dv", "d.ll.dv", ".......", "d.dd.dv", "v.vv.vv"},
         [](char, char) { return 1.0; },
         nullptr},
        {"and",
         0x0E,
         DoAnd,
         "DoAnd :: Execution Error",
         {"d.dddd" "v", ".......", "d.il.dv", "d.ll.dv", "d...bdv", "d.dddd" "v", "v.vvvvv"},
         [](char l, char r) { return double(int64_t(NumberOf(l, true)) & int64_t(NumberOf(r, false))); },
         nullptr},
        {"or",
         0x0F,
         DoOr,
         "DoOr :: Execution Error",
         {"d.dddd" "v", ".......", "d.il.dv", "d.ll.dv", "d...bdv", "d.dddd" "v", "v.vvvvv"},
         [](char l, char r) { return double(int64_t(NumberOf(l, true)) | int64_t(NumberOf(r, false))); },
         nullptr},
        {"xor",
         0x10,
         DoXor,
         "DoXor :: Execution Error",
         {"d.dd.dv", ".......", "d.il.dv", "d.ll.dv", "....b..", "d.dd.dv", "v.vv.vv"},
         [](char l, char r) { return double(int64_t(NumberOf(l, true)) ^ int64_t(NumberOf(r, false))); },
         nullptr},
        {"shl",
         0x13,
         DoShl,
         "DoShl :: Execution Error",
         {"d.dd.dv", ".......", "d.il.dv", "d.ll.dv", ".......", "d.dd.dv", "v.vv.vv"},
         [](char, char) { return 28.0; },
         nullptr},
        {"shr",
         0x14,
         DoShr,
         "DoShr :: Execution Error",
         {"d.dd.dv", ".......", "d.il.dv", "d.ll.dv", ".......", "d.dd.dv", "v.vv.vv"},
         [](char, char) { return 1.0; },
         nullptr},
    };
    return handlers;
}

TEST(VMOperatorPairs, EveryPairOfDeclaredTypesGivesItsResultTypeWidthAndValueOrTheExecutionError)
{
    // Counts the pairs visited, so that the check at the end notices an operator dropped from the
    // list.
    int rows = 0;
    for (const Handler& h : Handlers()) {
        for (int li = 0; li < 7; ++li) {
            for (int ri = 0; ri < 7; ++ri) {
                const char l = kLetters[li], r = kLetters[ri];
                const char result = h.table[li][ri];
                SCOPED_TRACE(std::string(h.name) + " " + l + "/" + r);
                ++rows;
                Stack stack;
                stack.Push(Fixed(l, true));
                stack.Push(Fixed(r, false));
                // The operands are pushed left first, and the word names their types. The handler
                // has only the word to tell it how wide each item is, so the two must agree.
                const Outcome outcome = Call(h.handler, OperatorWord(h.opcode, TypeOf(l), TypeOf(r)), stack);
                // A pair outside the table must raise that handler's own message. No result is
                // read, since there is none.
                if (result == '.') {
                    EXPECT_TRUE(outcome.raised);
                    EXPECT_EQ(outcome.error, h.notComputed);
                    continue;
                }
                ASSERT_FALSE(outcome.raised) << outcome.error;
                // Bitwise and and or of b with d: and gives 1 & 2, or gives (b == 1) | d.
                const double expected = h.value(l, r);
                switch (result) {
                case 'd':
                    // The width is asserted before the slot is read: a handler that pushed a
                    // 4-byte int where a double belongs would otherwise be read past its result.
                    ASSERT_EQ(stack.Width(), 8);
                    EXPECT_EQ(stack.ReadReal(), expected);
                    break;
                case 'i':
                case 'b':
                    ASSERT_EQ(stack.Width(), 4);
                    EXPECT_EQ(stack.ReadInt32(), int32_t(expected));
                    break;
                case 'l':
                    ASSERT_EQ(stack.Width(), 8);
                    EXPECT_EQ(stack.ReadInt64(), int64_t(expected));
                    break;
                case 's':
                    ASSERT_EQ(stack.Width(), 8);
                    // Claimed before the text is compared, so the holder is released even if the
                    // comparison fails.
                    stack.Owns(VM_TYPE_STRING);
                    EXPECT_EQ(stack.HolderText(), h.text);
                    break;
                case 'v': {
                    ASSERT_EQ(stack.Width(), 16);
                    stack.Owns(VM_TYPE_VARIABLE);
                    const RValue vCopy = stack.ReadValue();
        const RValue* v = &vCopy;
                    // The letter v says only that a 16-byte value comes out. Its kind decides the
                    // check: with mul, the variable 7 times the string "2" gives the text 2222222,
                    // while the purely numeric pairs give a real.
                    if (v->Kind() == VALUE_STRING) {
                        EXPECT_EQ(std::string(v->AsString()), h.text);
                    } else {
                        // A variable holding a real makes the pair compute in double, except rem's
                        // d/l, which gives l.
                        if (h.opcode == 0x0A && l == 'v' && r == 'l') {
                            ASSERT_EQ(v->Kind(), VALUE_INT64);
                            EXPECT_EQ(v->AsInt64(), 3);
                        } else {
                            ASSERT_EQ(v->Kind(), VALUE_REAL);
                            EXPECT_EQ(v->AsReal(), expected);
                        }
                    }
                    break;
                }
                default:
                    FAIL() << "bad table letter";
                }
            }
        }
    }
    // Eleven operators with seven times seven pairs each, 539 in all.
    EXPECT_EQ(rows, 11 * 49);
}

// A variable of each kind on either side of each handler, the other operand the double 7 (for
// mul's string, the int32 3): the result kind, or the side's message.
TEST(VMOperatorPairs, AVariableOfEachKindOnEitherSideTakesItsWorkingTypeOrIsReported)
{
    // What one kind of variable leads to, whichever side it stands on and whichever operator takes
    // it.
    struct Kind {
        const char* name;
        Operand operand;
        RValueKind kind; // of the result with a double on the other side; VALUE_UNSET: reported
        const char* what; // the report's tail
    };
    const Kind kinds[] = {
        {"real", V(Real(2)), VALUE_REAL, nullptr},
        {"bool", V(Bool(true)), VALUE_REAL, nullptr},
        {"int32", V(Int32(2)), VALUE_REAL, nullptr},
        {"int64", V(Int64(2)), VALUE_REAL, nullptr},
        {"array", V(Undefined()), VALUE_UNSET, "illegal array use"},
        {"pointer", V(Pointer()), VALUE_UNSET, "illegal pointer use"},
        {"undefined", V(Undefined()), VALUE_UNSET, "undefined value"},
        {"null", V(Null()), VALUE_UNSET, "Malformed variable"},
        {"unset", V(Unset()), VALUE_UNSET, "Malformed variable"},
    };
    for (const Handler& h : Handlers()) {
        for (const Kind& k : kinds) {
            for (bool right : {true, false}) {
                SCOPED_TRACE(std::string(h.name) + " " + k.name + (right ? " on the right" : " on the left"));
                Stack stack;
                Operand variable = k.operand;
                RefDynamicArrayOfRValue* array = nullptr;
                if (std::strcmp(k.name, "array") == 0) {
                    // The table's array row holds only a placeholder. A new array is made for each
                    // call, because an operand that owns a reference cannot be shared between
                    // calls.
                    array = Array_Create();
                    variable.value.flags = 0;
                    variable.value.SetArray(array);
                }
                const Operand number = D(7);
                stack.Push(right ? number : variable);
                stack.Push(right ? variable : number);
                // Only the variable's side is typed v; the other stays d. The handler therefore
                // has to look up the working type of one operand at run time.
                const uint32_t word = OperatorWord(h.opcode, right ? VM_TYPE_DOUBLE : VM_TYPE_VARIABLE,
                                                   right ? VM_TYPE_VARIABLE : VM_TYPE_DOUBLE);
                const Outcome outcome = Call(h.handler, word, stack);
                if (k.kind == VALUE_UNSET) {
                    ASSERT_TRUE(outcome.raised);
                    // mul names no handler or side; shl's right side has no number.
                    std::string expected = k.what;
                    if (h.opcode == 0x08) {
                        if (std::strcmp(k.what, "Malformed variable") == 0) expected = "Variable is malformed";
                    } else {
                        // Builds the message from the table's name: "add" becomes "DoAdd", and
                        // undefined on the right is expected as "DoAdd :1: undefined value". The
                        // right operand is side 1 and the left side 2.
                        std::string name = h.name;
                        name[0] = char(std::toupper(name[0]));
                        const char* side = right ? (h.opcode == 0x13 ? "::" : ":1:") : ":2:";
                        expected = "Do" + name + " " + side + " " + expected;
                    }
                    EXPECT_EQ(outcome.error, expected);
                    continue;
                }
                ASSERT_FALSE(outcome.raised) << outcome.error;
                ASSERT_EQ(stack.Width(), 16);
                stack.Owns(VM_TYPE_VARIABLE);
                // rem's d/l gives l.
                const bool remLong = h.opcode == 0x0A && right && std::strcmp(k.name, "int64") == 0;
                EXPECT_EQ(stack.ReadValue().Kind(), remLong ? VALUE_INT64 : k.kind);
            }
        }
    }
}

// Two variables of the kinds compiled code's operators also take: the same value and kind (an
// int32 left and an int64 right among them, both computing in 64 bits).
TEST(VMOperatorPairs, NumericVariablesGiveWhatCompiledCodeGives)
{
    struct Op {
        uint8_t opcode;
        VMHandler handler;
        // The function compiled code calls for the same operator. It changes its left operand in
        // place.
        RValue* (*compiled)(RValue*, const RValue*);
    } ops[] = {{0x0C, DoAdd, RValue_AddAssign}, {0x0D, DoSub, RValue_SubAssign}, {0x08, DoMul, RValue_MulAssign}};
    // Includes the largest int32 and int64, so the two implementations have to agree on overflow
    // as well as on ordinary sums and products.
    const RValue values[] = {Real(7.5), Int32(7), Int64(7), Int32(2147483647), Int64(INT64_MAX)};
    const RValue rights[] = {Real(2.25), Int32(2), Int64(-3)};
    for (const Op& op : ops) {
        for (const RValue& a : values) {
            for (const RValue& b : rights) {
                SCOPED_TRACE(std::to_string(op.opcode) + " kinds " + std::to_string(a.Kind()) + "/" +
                             std::to_string(b.Kind()));
                Stack stack;
                stack.Push(V(a));
                stack.Push(V(b));
                ASSERT_FALSE(Call(op.handler, OperatorWord(op.opcode, VM_TYPE_VARIABLE, VM_TYPE_VARIABLE), stack).raised);
                stack.Owns(VM_TYPE_VARIABLE);
                // Works on a copy, because the operator writes into it and a is needed again for
                // the next right operand.
                RValue compiled = a;
                op.compiled(&compiled, &b);
                const RValue mineCopy = stack.ReadValue();
                const RValue* mine = &mineCopy;
                EXPECT_EQ(mine->Kind(), compiled.Kind());
                // Compares the payload bit for bit, so two reals that differ only in rounding fail
                // here.
                EXPECT_EQ(mine->RawPayload(), compiled.RawPayload());
            }
        }
    }
}

// ---- edge cases, handler by handler ----

struct Case {
    // One call and what it must leave. With an error text, the width and the check are not looked
    // at. With no error and a width of 0, the operands must be gone and nothing pushed, as after a
    // reference error that no handler takes.
    const char* name;
    uint32_t word;
    std::vector<Operand> operands; // pushed in order: the left first
    // Expected: width of the result and a check of it, or the message raised.
    int32_t width;
    std::function<void(Stack&)> check;
    const char* error = nullptr;
};

void RunCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stack stack;
        for (const Operand& o : c.operands) stack.Push(o);
        // The handler is looked up from the word as the engine does it, so each case also tests
        // the opcode table's entry.
        const VMHandler handler = g_VMOpcodeTable[VM_HandlerIndexOf(c.word)];
        const Outcome outcome = Call(handler, c.word, stack);
        if (c.error != nullptr) {
            EXPECT_TRUE(outcome.raised);
            EXPECT_EQ(outcome.error, c.error);
            continue;
        }
        ASSERT_FALSE(outcome.raised) << outcome.error;
        EXPECT_EQ(stack.Width(), c.width);
        // A case may leave the check null when the width says everything.
        if (c.check) c.check(stack);
    }
}

// NaN equals nothing, itself included, and so needs its own branch. The sign is compared apart
// from the value because 0.0 == -0.0 holds, and the cases for -0.0 would otherwise accept either
// zero.
auto IsReal(double expected)
{
    return [expected](Stack& s) {
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(s.ReadReal()));
        } else {
            EXPECT_EQ(s.ReadReal(), expected);
            EXPECT_EQ(std::signbit(s.ReadReal()), std::signbit(expected));
        }
    };
}
auto IsInt32(int32_t expected)
{
    return [expected](Stack& s) { EXPECT_EQ(s.ReadInt32(), expected); };
}
auto IsInt64(int64_t expected)
{
    return [expected](Stack& s) { EXPECT_EQ(s.ReadInt64(), expected); };
}
auto IsText(const char* expected)
{
    return [expected](Stack& s) {
        s.Owns(VM_TYPE_STRING);
        EXPECT_EQ(s.HolderText(), expected);
    };
}
// Checks a 16-byte result by kind and number. The expected number arrives as a double also for the
// integer kinds, so an int64 beyond 2^53 could not be given exactly. Reals and bools are both read
// through val, which is why a negated bool can be expected as -1.0.
auto IsValue(RValueKind kind, double real)
{
    return [kind, real](Stack& s) {
        s.Owns(VM_TYPE_VARIABLE);
        const RValue vCopy = s.ReadValue();
        const RValue* v = &vCopy;
        ASSERT_EQ(v->Kind(), kind);
        if (std::isnan(real)) {
            EXPECT_TRUE(std::isnan(v->AsReal()));
            return;
        }
        switch (kind) {
        case VALUE_INT32:
            EXPECT_EQ(v->AsInt32(), int32_t(real));
            break;
        case VALUE_INT64:
            EXPECT_EQ(v->AsInt64(), int64_t(real));
            break;
        default:
            EXPECT_EQ(v->val, real);
            EXPECT_EQ(std::signbit(v->val), std::signbit(real));
            break;
        }
    };
}
// Asserts the kind first, since the text of a value that is no string must not be asked for.
auto IsValueText(const char* text)
{
    return [text](Stack& s) {
        s.Owns(VM_TYPE_VARIABLE);
        ASSERT_EQ(s.ReadValue().Kind(), VALUE_STRING);
        EXPECT_EQ(std::string(s.ReadValue().AsString()), text);
    };
}

// Short names that let a case read like the instruction: OperatorWord(0x0C, d, s) is add with a
// double on the left and a string on the right.
constexpr uint32_t d = VM_TYPE_DOUBLE, f = VM_TYPE_FLOAT, i = VM_TYPE_INT, l = VM_TYPE_LONG, b = VM_TYPE_BOOL,
                   v = VM_TYPE_VARIABLE, s = VM_TYPE_STRING;

// In plain add a string beside a double is parsed and cut to a whole number, so 1.0 + "2.7" is
// 3.0. Int32 sums and products wrap: 65536 * 65536 is 2^32, whose low 32 bits are 0. The refused
// repetition would need 3 * 2^30 characters.
TEST(VMArithmetic, EdgeCases)
{
    // Rem cuts both sides to integers before it divides, so 7.9 by 2.5 is 7 / 2 = 3, and 5.0 by
    // 0.5 divides by zero. Mod keeps the fraction, 5.5 by 2.0 being 1.5, but takes a divisor as
    // small as 1e-11 for zero. The smallest integer by -1 has cases of its own because its true
    // quotient does not fit the type. Mode 1 works in doubles, where 1 / 0 is infinity and no
    // error.
    RunCases({
        {"ab + cd", OperatorWord(0x0C, s, s), {S("ab"), S("cd")}, 8, IsText("abcd")},
        {"a null string + cd", OperatorWord(0x0C, s, s), {S(nullptr), S("cd")}, 8, IsText("cd")},
        {"1.0 + \"2.7\" truncates the parse", OperatorWord(0x0C, d, s), {D(1.0), S("2.7")}, 8, IsReal(3.0)},
        {"\"2.7\" + 1.0", OperatorWord(0x0C, s, d), {S("2.7"), D(1.0)}, 0, nullptr, "DoAdd :: Execution Error"},
        {"int32 overflow wraps", OperatorWord(0x0C, i, i), {I(2147483647), I(1)}, 4, IsInt32(INT32_MIN)},
        {"int32 overflow in a variable slot", OperatorWord(0x0C, v, i), {V(Int32(2147483647)), I(1)}, 16,
         IsValue(VALUE_INT32, -2147483648.0)},
        {"2.5 variable + int32 1", OperatorWord(0x0C, v, i), {V(Real(2.5)), I(1)}, 16, IsValue(VALUE_REAL, 3.5)},
        {"i + \"abc\" raises the int64 parse", OperatorWord(0x0C, i, s), {I(1), S("abc")}, 0, nullptr,
         "unable to convert string \"abc\" to int64"},
        {"int64 wraps", OperatorWord(0x0C, l, l), {L(INT64_MAX), L(1)}, 8, IsInt64(INT64_MIN)},
        {"mode 1: 1 + \"x\"", OperatorWord(0x0C, d, s, 1), {D(1), S("x")}, 16, IsValueText("1x")},
        {"mode 1: numbers", OperatorWord(0x0C, i, d, 1), {I(2), D(0.5)}, 16, IsValue(VALUE_REAL, 2.5)},
        {"mode 2: a numeric string", OperatorWord(0x0C, d, s, 2), {D(1), S("2")}, 16, IsValue(VALUE_REAL, 3)},
        // The reference error goes to the runtime's thrower; here no handler takes it. Nothing is
        // pushed and both operands are gone.
        {"mode 1: an unset right", OperatorWord(0x0C, d, v, 1), {D(1), V(Unset())}, 0, nullptr},
        {"mode 1: a ds operand is unset", OperatorWord(0x0C, d, VM_TYPE_DEBUG_STRING, 1), {D(1)}, 0, nullptr},

        {"3 * \"ab\"", OperatorWord(0x08, d, s), {D(3), S("ab")}, 8, IsText("ababab")},
        {"0 * \"ab\"", OperatorWord(0x08, i, s), {I(0), S("ab")}, 8, IsText("")},
        {"-1 * \"ab\"", OperatorWord(0x08, d, s), {D(-1), S("ab")}, 8, IsText("")},
        {"\"ab\" * 3", OperatorWord(0x08, s, i), {S("ab"), I(3)}, 0, nullptr, "DoMul :: Execution Error"},
        {"a repetition past the longest string", OperatorWord(0x08, i, s), {I(1 << 30), S("abc")}, 0, nullptr,
         "DoMul :: Execution Error"},
        {"a variable string repeated", OperatorWord(0x08, i, v), {I(2), VStr("xy")}, 16, IsValueText("xyxy")},
        {"int32 product wraps", OperatorWord(0x08, i, i), {I(65536), I(65536)}, 4, IsInt32(0)},

        {"7 / 2 int32", OperatorWord(0x09, i, i), {I(7), I(2)}, 4, IsInt32(3)},
        {"-7 / 2 int32 truncates", OperatorWord(0x09, i, i), {I(-7), I(2)}, 4, IsInt32(-3)},
        {"7.0 / 2.0", OperatorWord(0x09, d, d), {D(7), D(2)}, 8, IsReal(3.5)},
        {"1.0 / 0.0", OperatorWord(0x09, d, d), {D(1), D(0)}, 8, IsReal(INFINITY)},
        {"1.0 / int32 0", OperatorWord(0x09, d, i), {D(1), I(0)}, 8, IsReal(INFINITY)},
        {"1 / 0", OperatorWord(0x09, i, i), {I(1), I(0)}, 0, nullptr, "DoDiv :: Divide by zero"},
        {"smallest int32 / -1", OperatorWord(0x09, i, i), {I(INT32_MIN), I(-1)}, 4, IsInt32(INT32_MIN)},
        {"smallest int64 / -1", OperatorWord(0x09, l, l), {L(INT64_MIN), L(-1)}, 8, IsInt64(INT64_MIN)},
        {"a variable string on the right that does not parse", OperatorWord(0x09, d, v), {D(1), VStr("x")}, 0,
         nullptr, "unable to convert string \"x\" to float"},
        {"mode 1 has no zero test", OperatorWord(0x09, i, i, 1), {I(1), I(0)}, 16, IsValue(VALUE_REAL, INFINITY)},

        {"rem 7.9 by 2.5", OperatorWord(0x0A, d, d), {D(7.9), D(2.5)}, 8, IsReal(3.0)},
        {"rem 5.0 by 0.5", OperatorWord(0x0A, d, d), {D(5.0), D(0.5)}, 0, nullptr, "DoRem :: Divide by zero"},
        {"rem by int 0", OperatorWord(0x0A, i, i), {I(5), I(0)}, 0, nullptr, "DoRem :: Divide by zero"},
        {"rem d/l by 0", OperatorWord(0x0A, d, l), {D(5), L(0)}, 0, nullptr, "DoRem :: Divide by zero"},
        {"rem d/l gives l", OperatorWord(0x0A, d, l), {D(7.9), L(2)}, 8, IsInt64(3)},
        {"rem smallest int32 by -1", OperatorWord(0x0A, i, i), {I(INT32_MIN), I(-1)}, 4, IsInt32(INT32_MIN)},
        {"rem of NaN by 2", OperatorWord(0x0A, d, d), {D(NAN), D(2)}, 8, IsReal(double(INT64_MIN / 2))},

        {"mod 5.5 by 2.0", OperatorWord(0x0B, d, d), {D(5.5), D(2.0)}, 8, IsReal(1.5)},
        {"mod 5.0 by 1e-11", OperatorWord(0x0B, d, d), {D(5.0), D(1e-11)}, 0, nullptr, "DoMod :: Divide by zero"},
        {"mod -7 by 3", OperatorWord(0x0B, i, i), {I(-7), I(3)}, 4, IsInt32(-1)},
        {"mod 7 by 0", OperatorWord(0x0B, i, i), {I(7), I(0)}, 0, nullptr, "DoMod :: Divide by zero"},
        {"mod smallest int64 by -1", OperatorWord(0x0B, l, l), {L(INT64_MIN), L(-1)}, 8, IsInt64(0)},
        {"mod smallest int32 by -1", OperatorWord(0x0B, i, i), {I(INT32_MIN), I(-1)}, 4, IsInt32(0)},
        {"mode 1: 5 mod 0 is the all-ones NaN", OperatorWord(0x0B, d, d, 1), {D(5), D(0)}, 16,
         [](Stack& st) {
             st.Owns(VM_TYPE_VARIABLE);
             // Compared as bits, because NaN does not equal NaN and the case is about this one
             // pattern.
             EXPECT_EQ(st.ReadValue().RawPayload(), int64_t(0x7FFFFFFFFFFFFFFFll));
         }},
        {"mode 1: -0 mod 3 is -0", OperatorWord(0x0B, d, d, 1), {D(-0.0), D(3)}, 16, IsValue(VALUE_REAL, -0.0)},
        {"mode 1: 5 mod infinity is 5", OperatorWord(0x0B, d, d, 1), {D(5), D(INFINITY)}, 16,
         IsValue(VALUE_REAL, 5)},

        {"\"10\" - 4.0", OperatorWord(0x0D, s, d), {S("10"), D(4)}, 8, IsReal(6)},
        {"\"abc\" - 4", OperatorWord(0x0D, s, d), {S("abc"), D(4)}, 0, nullptr,
         "unable to convert string \"abc\" to float"},
        {"raw \"5\" - variable 2.0", OperatorWord(0x0D, s, v), {S("5"), V(Real(2))}, 16, IsValue(VALUE_REAL, 3)},
        {"mode 1 of d and v", OperatorWord(0x0D, d, v, 1), {D(5), V(Int32(2))}, 16, IsValue(VALUE_REAL, 3)},
    });
}

TEST(VMArithmetic, ASuppressedParseFailureGoesOnToTheStringMessage)
{
    // With errors suppressed the run ends at the first report; the handler still consumes both.
    ErrorSuppressionScope suppressed;
    Stack stack;
    stack.Push(S("abc"));
    stack.Push(D(4));
    // Built here and not through Call, because the test has to see endedByError afterwards.
    VMExecContext context;
    // Under suppression DoSub returns normally instead of throwing. It must still take both
    // operands off, since the run that is ending would otherwise leave their references behind.
    uint8_t* sp = DoSub(OperatorWord(0x0D, s, d), stack.Top(), nullptr, &context);
    EXPECT_TRUE(context.endedByError);
    EXPECT_TRUE(suppressed.Seen());
    EXPECT_EQ(sp, stack.End());
    stack.SetTop(stack.End());
}

// Reals lose their fraction first: 12.9 and 10.2 are 12 & 10 = 8, and bool 1 or 4.7 is 1 | 4 = 5.
// Shift counts wrap at the operand's width, so an int32 shifted by 33 moves by 1, an int64 by 65
// also moves by 1, and a count of -1 acts as 31.
TEST(VMBitwise, EdgeCases)
{
    // The width of the shift follows the operands and not the result. Two doubles shift in 64
    // bits, so 1 by 40 is 2^40. An int32 by a double shifts in 32 bits and only then becomes a
    // double, so 1 by 31 is -2147483648.0. Mode 1 works in 32 bits as well: 4294967297 is 2^32 + 1
    // and counts as 1. The unsigned flag brings in zeros from the left, so -1 by 28 leaves 15.
    RunCases({
        {"and 12 10", OperatorWord(0x0E, i, i), {I(12), I(10)}, 4, IsInt32(8)},
        {"and 12.9 10.2", OperatorWord(0x0E, d, d), {D(12.9), D(10.2)}, 8, IsReal(8)},
        {"and true false", OperatorWord(0x0E, b, b), {B(1), B(0)}, 4, IsInt32(0)},
        {"or bool 1 with 4.7", OperatorWord(0x0F, b, d), {B(1), D(4.7)}, 8, IsReal(5)},
        {"or 4.7 with bool 1", OperatorWord(0x0F, d, b), {D(4.7), B(1)}, 8, IsReal(5)},
        {"xor bool and double", OperatorWord(0x10, b, d), {B(1), D(4.7)}, 0, nullptr, "DoXor :: Execution Error"},
        {"xor 6 3", OperatorWord(0x10, i, i), {I(6), I(3)}, 4, IsInt32(5)},
        {"mode 1: and of strings", OperatorWord(0x0E, s, s, 1), {S("12"), S("10")}, 16, IsValue(VALUE_REAL, 8)},
        {"mode 1: or of a huge real wraps to 32 bits", OperatorWord(0x0F, d, d, 1), {D(4294967297.0), D(0)}, 16,
         IsValue(VALUE_REAL, 1)},

        {"shl int32 1 by 33", OperatorWord(0x13, i, i), {I(1), I(33)}, 4, IsInt32(2)},
        {"shl int64 1 by 65", OperatorWord(0x13, l, l), {L(1), L(65)}, 8, IsInt64(2)},
        {"shl double 1 by 40", OperatorWord(0x13, d, d), {D(1), D(40)}, 8, IsReal(1099511627776.0)},
        {"shl int64 1 by a variable int32 3", OperatorWord(0x13, l, v), {L(1), V(Int32(3))}, 16,
         IsValue(VALUE_INT64, 8)},
        {"shl by a negative count", OperatorWord(0x13, i, i), {I(1), I(-1)}, 4, IsInt32(INT32_MIN)},
        {"shl int32 i/d", OperatorWord(0x13, i, d), {I(1), D(31)}, 8, IsReal(-2147483648.0)},
        {"shr int32 -8 by 1", OperatorWord(0x14, i, i), {I(-8), I(1)}, 4, IsInt32(-4)},
        {"shr double -8 by 1", OperatorWord(0x14, d, d), {D(-8), D(1)}, 8, IsReal(-4)},
        {"shr int64 -8 by 1", OperatorWord(0x14, l, l), {L(-8), L(1)}, 8, IsInt64(-4)},
        {"unsigned shr int32 -8 by 1", OperatorWord(0x14, i, i) | VM_SHR_UNSIGNED, {I(-8), I(1)}, 4,
         IsInt32(0x7FFFFFFC)},
        {"unsigned shr int32 -1 by 28", OperatorWord(0x14, i, i) | VM_SHR_UNSIGNED, {I(-1), I(28)}, 4, IsInt32(15)},
        {"unsigned shr int64 -1 by 60", OperatorWord(0x14, l, l) | VM_SHR_UNSIGNED, {L(-1), L(60)}, 8, IsInt64(15)},
        {"unsigned shr i/d -1 by 28", OperatorWord(0x14, i, d) | VM_SHR_UNSIGNED, {I(-1), D(28)}, 8, IsReal(15)},
        {"mode 1: unsigned shr -1 by 28", OperatorWord(0x14, d, d, 1) | VM_SHR_UNSIGNED, {D(-1), D(28)}, 16,
         IsValue(VALUE_REAL, 15)},
        {"mode 1: signed shr -1 by 28", OperatorWord(0x14, d, d, 1), {D(-1), D(28)}, 16, IsValue(VALUE_REAL, -1)},
        {"mode 1: shl 1 by 31", OperatorWord(0x13, d, d, 1), {D(1), D(31)}, 16, IsValue(VALUE_REAL, -2147483648.0)},
        {"shl with a bool", OperatorWord(0x13, b, i), {B(1), I(1)}, 0, nullptr, "DoShl :: Execution Error"},
        {"shl of a pointer on the right", OperatorWord(0x13, i, v), {I(1), V(Pointer())}, 0, nullptr,
         "DoShl :: illegal pointer use"},
    });
}

// The result often takes another form than the operand: a raw string, 8 bytes, becomes a 16-byte
// value, while a variable keeps its kind, even a bool that now holds -1. Not on numbers is the
// bitwise complement after the fraction is cut, so 5.9 gives ~5 = -6. NaN cuts to the smallest
// int64, and its complement is the largest.
TEST(VMUnary, NegAndNot)
{
    // The mode changes the operation and the width. For neg, mode 1 negates and mode 2 only
    // converts to a number, so "4" stays 4. For not, mode 1 is the logical test with a 4-byte
    // answer, and mode 2 is the complement as a value: 5 gives -6.
    RunCases({
        {"neg raw \"3.5\"", Word(0x11, s), {S("3.5")}, 16, IsValue(VALUE_REAL, -3.5)},
        {"neg bool variable 1", Word(0x11, v), {V(Bool(true))}, 16, IsValue(VALUE_BOOL, -1.0)},
        {"neg 0.0 is -0.0", Word(0x11, d), {D(0)}, 8, IsReal(-0.0)},
        {"neg float", Word(0x11, f), {F(2.5f)}, 4, [](Stack& st) { EXPECT_EQ(st.ReadFloat(), -2.5f); }},
        {"neg smallest int32 wraps", Word(0x11, i), {I(INT32_MIN)}, 4, IsInt32(INT32_MIN)},
        {"neg int64", Word(0x11, l), {L(5)}, 8, IsInt64(-5)},
        {"neg variable string", Word(0x11, v), {VStr("2")}, 16, IsValue(VALUE_REAL, -2)},
        {"neg variable int32", Word(0x11, v), {V(Int32(4))}, 16, IsValue(VALUE_INT32, -4)},
        {"neg unparsable string", Word(0x11, s), {S("abc")}, 0, nullptr, "unable to convert string \"abc\" to float"},
        {"neg of undefined", Word(0x11, v), {V(Undefined())}, 0, nullptr, "DoNeg :1: undefined value"},
        {"neg of a pointer", Word(0x11, v), {V(Pointer())}, 0, nullptr, "DoNeg :1: illegal pointer use"},
        {"neg of null", Word(0x11, v), {V(Null())}, 0, nullptr, "DoNeg :1: Malformed variable"},
        {"neg mode 1 of \"4\"", Word(0x11, s, 0, 1 << 8), {S("4")}, 16, IsValue(VALUE_REAL, -4)},
        {"neg mode 1 of NaN", Word(0x11, d, 0, 1 << 8), {D(NAN)}, 16,
         [](Stack& st) {
             st.Owns(VM_TYPE_VARIABLE);
             // The pattern is checked exactly: mode 1 gives this NaN and not the operand with its
             // sign turned.
             EXPECT_EQ(st.ReadValue().RawPayload(), int64_t(0x7FFFFFFFFFFFFFFFll));
         }},
        {"neg mode 2 is the number", Word(0x11, s, 0, 2 << 8), {S("4")}, 16, IsValue(VALUE_REAL, 4)},

        {"not bool 0", Word(0x12, b), {B(0)}, 4, IsInt32(1)},
        {"not int32 5", Word(0x12, i), {I(5)}, 4, IsInt32(-6)},
        {"not double 5.9", Word(0x12, d), {D(5.9)}, 8, IsReal(-6)},
        {"not NaN is the complement of the smallest int64", Word(0x12, d), {D(NAN)}, 8, IsReal(double(INT64_MAX))},
        {"not bool variable true", Word(0x12, v), {V(Bool(true))}, 16, IsValue(VALUE_BOOL, -2)},
        {"not raw \"5\"", Word(0x12, s), {S("5")}, 16, IsValue(VALUE_REAL, -6)},
        {"not of a pointer", Word(0x12, v), {V(Pointer())}, 0, nullptr, "DoNot :: Malformed variable"},
        {"not mode 1 of the empty string", Word(0x12, s, 0, 1 << 8), {S("")}, 4, IsInt32(1)},
        {"not mode 2 of 5", Word(0x12, d, 0, 2 << 8), {D(5)}, 16, IsValue(VALUE_REAL, -6)},
    });
}

uint32_t ConvWord(uint32_t source, uint32_t target, uint32_t mode = 0)
{
    // Here the first type field is the source and the second the target. The mode has the same
    // place as in the operators' words.
    return Word(0x07, source, target, int32_t(mode << 8));
}

// Each source goes to all seven targets. The bool column shows that the test is above one half and
// not nonzero, as -3 and 0.5 both give 0. The l row keeps only the low 32 bits for int32:
// 0x100000007 becomes 7. The s row parses the leading digits of "12abc". The f row expects 2.0 as
// a double, while float, value and string keep 2.75.
TEST(VMConv, EverySourceToEveryTarget)
{
    // Rows the source, columns the target d f i l b v s; a source of 2.75 (or its kind's form).
    struct Row {
        // One source and its expected result for each target, one field for each. The kind,
        // payload and text are what a conversion to v or s must give.
        const char* name;
        Operand source;
        uint32_t type;
        double d, f;
        int32_t i;
        int64_t l;
        int32_t b;
        RValueKind kind;
        double payload;
        const char* text;
    } rows[] = {
        {"d", D(2.75), d, 2.75, 2.75, 2, 2, 1, VALUE_REAL, 2.75, "2.75"},
        {"f", F(2.75f), f, 2.0, 2.75, 2, 2, 1, VALUE_REAL, 2.75, "2.75"},
        {"i", I(-3), i, -3, -3, -3, -3, 0, VALUE_REAL, -3, "-3"},
        {"l", L(0x100000007ll), l, 4294967303.0, 4294967303.0f, 7, 0x100000007ll, 1, VALUE_INT64, 0, "4294967303"},
        {"b", B(5), b, 1, 1, 1, 1, 1, VALUE_BOOL, 1, "true"},
        {"s", S("12abc"), s, 12, 12, 12, 12, 1, VALUE_STRING, 0, "12abc"},
        {"v real", V(Real(0.5)), v, 0.5, 0.5, 0, 0, 0, VALUE_REAL, 0.5, "0.5"},
        {"v int32", V(Int32(7)), v, 7, 7, 7, 7, 1, VALUE_REAL, 7, "7"},
    };
    for (const Row& r : rows) {
        for (uint32_t target : {d, f, i, l, b, v, s}) {
            SCOPED_TRACE(std::string(r.name) + " to " + std::to_string(target));
            Stack stack;
            stack.Push(r.source);
            const Outcome outcome = Call(DoConv, ConvWord(r.type, target), stack);
            ASSERT_FALSE(outcome.raised) << outcome.error;
            // Checked before the slot is read, as the targets differ between 4, 8 and 16 bytes.
            ASSERT_EQ(stack.Width(), int32_t(VM_StackWidth(target)));
            switch (target) {
            case d:
                EXPECT_EQ(stack.ReadReal(), r.d);
                break;
            case f:
                // The table keeps the number as a double; narrowing it here makes both sides round
                // alike, which the large l row needs.
                EXPECT_EQ(stack.ReadFloat(), float(r.f));
                break;
            case i:
                EXPECT_EQ(stack.ReadInt32(), r.i);
                break;
            case l:
                EXPECT_EQ(stack.ReadInt64(), r.l);
                break;
            case b:
                EXPECT_EQ(stack.ReadInt32(), r.b);
                break;
            case v: {
                // A conversion to v or s may leave a string on the stack, so the result is claimed
                // before it is compared.
                stack.Owns(VM_TYPE_VARIABLE);
                const RValue valueCopy = stack.ReadValue();
        const RValue* value = &valueCopy;
                // A variable source converts by its working type: a v int32 becomes a real.
                const RValueKind kind = r.type == v ? VALUE_REAL : r.kind;
                ASSERT_EQ(value->Kind(), kind);
                // The new value must not keep flag bits from the source or from whatever the stack
                // held before.
                EXPECT_EQ(value->flags, 0u);
                if (kind == VALUE_STRING)
                    EXPECT_STREQ(value->AsString(), r.text);
                else if (kind == VALUE_INT64)
                    EXPECT_EQ(value->AsInt64(), r.l);
                else
                    EXPECT_EQ(value->val, r.payload);
                break;
            }
            case s:
                stack.Owns(VM_TYPE_STRING);
                EXPECT_EQ(stack.HolderText(), r.text);
                break;
            }
        }
    }
}

// The bool test is strict: 0.5 is false and 0.51 is true. Reals are cut before the range matters,
// so 2147483647.9 still fits int32, while NaN and 1e300 give the smallest value of the target.
// Plain conversion asks a string for a number or a bool word; mode 1 takes "0" as true, and mode 2
// gives a 16-byte number whatever the word's target is.
TEST(VMConv, EdgeCases)
{
    RunCases({
        {"0.5 to bool", ConvWord(d, b), {D(0.5)}, 4, IsInt32(0)},
        {"0.51 to bool", ConvWord(d, b), {D(0.51)}, 4, IsInt32(1)},
        {"int32 7 to v", ConvWord(i, v), {I(7)}, 16, IsValue(VALUE_REAL, 7)},
        {"int64 7 to v", ConvWord(l, v), {L(7)}, 16, IsValue(VALUE_INT64, 7)},
        {"0.1 to string", ConvWord(d, s), {D(0.1)}, 8, IsText("0.1")},
        {"bool 1 to string", ConvWord(b, s), {B(1)}, 8, IsText("true")},
        {"abc to double", ConvWord(s, d), {S("abc")}, 0, nullptr, "unable to convert string \"abc\" to float"},
        {"abc to int32", ConvWord(s, i), {S("abc")}, 0, nullptr, "unable to convert string \"abc\" to int64"},
        {"maybe to bool", ConvWord(s, b), {S("maybe")}, 0, nullptr, "unable to convert string \"maybe\" to bool"},
        {"TRUE to bool", ConvWord(s, b), {S("TRUE")}, 4, IsInt32(1)},
        {"NaN to int32 is the smallest", ConvWord(d, i), {D(NAN)}, 4, IsInt32(INT32_MIN)},
        {"1e300 to int64 is the smallest", ConvWord(d, l), {D(1e300)}, 8, IsInt64(INT64_MIN)},
        {"-2147483648.9 to int32", ConvWord(d, i), {D(-2147483648.9)}, 4, IsInt32(INT32_MIN)},
        {"2147483647.9 to int32", ConvWord(d, i), {D(2147483647.9)}, 4, IsInt32(INT32_MAX)},
        {"undefined to bool", ConvWord(v, b), {V(Undefined())}, 4, IsInt32(0)},
        {"undefined to double", ConvWord(v, d), {V(Undefined())}, 0, nullptr, "DoConv :1: illegal undefined/null use"},
        {"unset", ConvWord(v, d), {V(Unset())}, 0, nullptr, "DoConv :1: Could not find variable"},
        {"a pointer to int64", ConvWord(v, l), {V(Pointer())}, 8, IsInt64(0x1000)},
        {"mode 1 of \"0\" is true", ConvWord(s, b, 1), {S("0")}, 4, IsInt32(1)},
        {"mode 1 of 0", ConvWord(d, b, 1), {D(0)}, 4, IsInt32(0)},
        {"mode 2 of \"12\"", ConvWord(s, d, 2), {S("12")}, 16, IsValue(VALUE_REAL, 12)},
        {"mode 2 of an unset", ConvWord(v, d, 2), {V(Unset())}, 0, nullptr},
    });
}

TEST(VMConv, TheFastIntToValueConversionPushesARealWithFlagsZero)
{
    Stack stack;
    stack.Push(I(-9));
    // Called by name, because the general table would pick DoConv for this word. The shortcut has
    // to push the same thing as DoConv does: a real and not an int32.
    ASSERT_FALSE(Call(VM_ConvIntToValueFast, ConvWord(i, v), stack).raised);
    ASSERT_EQ(stack.Width(), 16);
    stack.Owns(VM_TYPE_VARIABLE);
    EXPECT_EQ(stack.ReadValue().Kind(), VALUE_REAL);
    EXPECT_EQ(stack.ReadValue().flags, 0u);
    EXPECT_EQ(stack.ReadValue().AsReal(), -9.0);
}

// ---- set ----

uint32_t SetWord(uint32_t kind, uint32_t left, uint32_t right)
{
    // The comparison kind has the place the mode has in other words. Kinds 1 to 6 are <, <=, ==,
    // !=, >= and >; the tests below take 7 to 15 for the untyped forms, with 11 for in.
    return Word(0x15, right, left, int32_t(kind << 8));
}

// A pair that cannot be compared raises nothing: == gives 0 and != gives 1. Since all the operands
// stand for 1, each comparable pair must give the opposite. A float compares only with a string,
// so even f with f counts as unequal.
TEST(VMCompare, EveryPairOfDeclaredTypesIsComparableOrNot)
{
    // Every operand 1 (a bool 1, a string "1", a variable the real 1): == is true exactly for the
    // comparable pairs, != for the others. Rows the left d f i l b s v, columns the right.
    const char* comparable[] = {"y.yyyyy", ".....y.", "y.yyyyy", "y.yy.yy", "y.y.yyy", "yyyyyyy", "y.yyyyy"};
    auto one = [](char letter) {
        switch (letter) {
        case 'd':
            return D(1);
        case 'f':
            return F(1);
        case 'i':
            return I(1);
        case 'l':
            return L(1);
        case 'b':
            return B(1);
        case 's':
            return S("1");
        default:
            return V(Real(1));
        }
    };
    for (int li = 0; li < 7; ++li) {
        for (int ri = 0; ri < 7; ++ri) {
            // Both kinds are needed: a handler that always pushed 0 would pass the == half for the
            // pairs that are not comparable.
            for (uint32_t kind : {3u, 4u}) {
                const char lc = kLetters[li], rc = kLetters[ri];
                SCOPED_TRACE(std::string(1, lc) + "/" + rc + (kind == 3 ? " ==" : " !="));
                Stack stack;
                stack.Push(one(lc));
                stack.Push(one(rc));
                const Outcome outcome = Call(DoSet, SetWord(kind, TypeOf(lc), TypeOf(rc)), stack);
                ASSERT_FALSE(outcome.raised) << outcome.error;
                ASSERT_EQ(stack.Width(), 4);
                const bool yes = comparable[li][ri] == 'y';
                EXPECT_EQ(stack.ReadInt32(), kind == 3 ? yes : !yes);
            }
        }
    }
}

// The six typed kinds against compiled code's comparison, where both compare reals and integers;
// every value meets itself and values within the epsilon of it.
TEST(VMCompare, TypedKindsAgreeWithCompiledComparisons)
{
    // 1.000009 counts as equal to 1 and 1.00002 does not, so these sit on either side of the
    // epsilon. The int32 and int64 2 meet each other and the reals, and infinity meets itself,
    // where a plain difference would be NaN.
    const RValue values[] = {Real(1), Real(1.000009), Real(1.00002), Real(-3), Int32(2), Int64(2), Real(INFINITY)};
    const struct {
        uint32_t kind;
        const char* name;
        // Turns the three-way result of PTCompareVal into the yes or no that this kind must give.
        bool (*holds)(int compared);
    } kinds[] = {
        {1, "<", [](int c) { return c == COMPARE_LESS; }},
        {2, "<=", [](int c) { return c == COMPARE_LESS || c == COMPARE_EQUAL; }},
        {3, "==", [](int c) { return c == COMPARE_EQUAL; }},
        {4, "!=", [](int c) { return c != COMPARE_EQUAL; }},
        {5, ">=", [](int c) { return c == COMPARE_GREATER || c == COMPARE_EQUAL; }},
        {6, ">", [](int c) { return c == COMPARE_GREATER; }},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        for (const RValue& a : values) {
            for (const RValue& bb : values) {
                Stack stack;
                stack.Push(V(a));
                stack.Push(V(bb));
                ASSERT_FALSE(Call(DoSet, SetWord(k.kind, v, v), stack).raised);
                // Uses the same epsilon the handler works with, so both sides change together if
                // it is set differently.
                const int compiled = PTCompareVal(&a, &bb, Compare_GetEpsilon(), false);
                EXPECT_EQ(stack.ReadInt32(), k.holds(compiled) ? 1 : 0)
                    << a.Kind() << " " << a.RawPayload() << " / " << bb.Kind() << " " << bb.RawPayload();
            }
        }
    }
}

TEST(VMCompare, EdgeCases)
{
    RValue shared;
    RValue_MakeArray(&shared, Array_Create());
    // Makes an operand with a reference of its own to the one shared array. DoSet consumes each
    // operand, so without the extra references the array would be gone before the later cases.
    auto arrayValue = [&] {
        RValue copy;
        RValue_CopyWithRef(&copy, &shared);
        return V(copy);
    };
    // The typed kinds allow for the epsilon in >= as well, so 1 >= 1.000009 holds and 1 >= 1.00002
    // does not. Against NaN both == and != give 0, so one is not the negation of the other. A
    // string that does not parse is merely unequal to a number under == and !=, but < raises the
    // parse error. Kinds 12 and 14 part on "1" against 1: equal by value, not strictly equal.
    RunCases({
        {"0.1 + 0.2 == 0.3", SetWord(3, d, d), {D(0.1 + 0.2), D(0.3)}, 4, IsInt32(1)},
        {"1 == 1.000009", SetWord(3, d, d), {D(1), D(1.000009)}, 4, IsInt32(1)},
        {"1 == 1.00002", SetWord(3, d, d), {D(1), D(1.00002)}, 4, IsInt32(0)},
        {"2 > true exactly", SetWord(6, i, b), {I(2), B(1)}, 4, IsInt32(1)},
        {"2 >= 2", SetWord(5, d, d), {D(2), D(2)}, 4, IsInt32(1)},
        {"1 >= 1.000009 within the epsilon", SetWord(5, d, d), {D(1), D(1.000009)}, 4, IsInt32(1)},
        {"1 >= 1.00002", SetWord(5, d, d), {D(1), D(1.00002)}, 4, IsInt32(0)},
        {"int32 7 >= int64 7", SetWord(5, i, l), {I(7), L(7)}, 4, IsInt32(1)},
        {"\"b\" >= \"b\"", SetWord(5, s, s), {S("b"), S("b")}, 4, IsInt32(1)},
        {"2 <= 2", SetWord(2, d, d), {D(2), D(2)}, 4, IsInt32(1)},
        {"int32 7 <= int32 7", SetWord(2, i, i), {I(7), I(7)}, 4, IsInt32(1)},
        {"0.5 == true", SetWord(3, d, b), {D(0.5), B(1)}, 4, IsInt32(1)},
        {"\"abc\" == 5", SetWord(3, s, i), {S("abc"), I(5)}, 4, IsInt32(0)},
        {"\"abc\" != 5", SetWord(4, s, i), {S("abc"), I(5)}, 4, IsInt32(1)},
        {"\"abc\" < 5", SetWord(1, s, i), {S("abc"), I(5)}, 0, nullptr, "unable to convert string \"abc\" to int64"},
        {"an array with <", SetWord(1, v, d), {arrayValue(), D(1)}, 0, nullptr, "illegal array use"},
        {"the same array ==", SetWord(3, v, v), {arrayValue(), arrayValue()}, 4, IsInt32(1)},
        {"undefined == undefined", SetWord(3, v, v), {V(Undefined()), V(Undefined())}, 4, IsInt32(1)},
        {"undefined == 0", SetWord(3, v, d), {V(Undefined()), D(0)}, 4, IsInt32(0)},
        {"undefined != 0", SetWord(4, v, d), {V(Undefined()), D(0)}, 4, IsInt32(1)},
        {"inf == inf", SetWord(3, d, d), {D(INFINITY), D(INFINITY)}, 4, IsInt32(1)},
        {"-inf < inf", SetWord(1, d, d), {D(-INFINITY), D(INFINITY)}, 4, IsInt32(1)},
        {"NaN == NaN", SetWord(3, d, d), {D(NAN), D(NAN)}, 4, IsInt32(0)},
        {"NaN != NaN", SetWord(4, d, d), {D(NAN), D(NAN)}, 4, IsInt32(0)},
        {"\"ab\" < \"b\"", SetWord(1, s, s), {S("ab"), S("b")}, 4, IsInt32(1)},
        {"null string == empty", SetWord(3, s, s), {S(nullptr), S("")}, 4, IsInt32(1)},
        {"null string vs \"a\": the left is greater", SetWord(6, s, s), {S("a"), S(nullptr)}, 4, IsInt32(1)},
        {"int64 extremes", SetWord(1, l, l), {L(INT64_MIN), L(INT64_MAX)}, 4, IsInt32(1)},
        {"a malformed right", SetWord(3, d, v), {D(1), V(Null())}, 0, nullptr, "DoSet :1: Malformed variable"},
        {"a malformed left", SetWord(3, v, d), {V(Unset()), D(1)}, 0, nullptr, "DoSet :2: Malformed variable"},
        {"7: 1 < \"2\"", SetWord(7, d, s), {D(1), S("2")}, 4, IsInt32(1)},
        {"8: 1 > 2", SetWord(8, d, d), {D(1), D(2)}, 4, IsInt32(0)},
        {"9: 2 <= 2", SetWord(9, d, d), {D(2), D(2)}, 4, IsInt32(1)},
        {"10: 1 >= 2", SetWord(10, d, d), {D(1), D(2)}, 4, IsInt32(0)},
        {"7 with NaN", SetWord(7, d, d), {D(NAN), D(2)}, 4, IsInt32(0)},
        {"10 with NaN", SetWord(10, d, d), {D(NAN), D(2)}, 4, IsInt32(0)},
        {"12: \"1\" == 1", SetWord(12, s, d), {S("1"), D(1)}, 4, IsInt32(1)},
        {"13: \"1\" != 1", SetWord(13, s, d), {S("1"), D(1)}, 4, IsInt32(0)},
        {"14: \"1\" === 1", SetWord(14, s, d), {S("1"), D(1)}, 4, IsInt32(0)},
        {"15: \"1\" !== 1", SetWord(15, s, d), {S("1"), D(1)}, 4, IsInt32(1)},
        {"11: in of a non-object", SetWord(11, s, d), {S("x"), D(1)}, 0, nullptr,
         "right-hand side of in operator must be an object"},
        {"12 with an unset left", SetWord(12, v, d), {V(Unset()), D(1)}, 0, nullptr},
    });
    // Gives up the test's own reference; the copies took theirs with them.
    RValue_Free(&shared);
}

} // namespace

namespace {

// ---- the verifier's typing of the operators ----

TEST(VMOperatorTyping, TheVerifierTakesEachOperatorsOperandsAndTypesItsResult)
{
    using vmtest::BranchWord;
    using vmtest::Code;
    // Code that is only verified and never run. The result passes when each instruction finds the
    // types it names on the stack.
    struct Case {
        const char* name;
        Code code;
        bool passes;
    } cases[] = {
        {"add.i.i then conv.i.v and ret.v",
         Code()
             .Add(Word(0x84, i, 0, 1))
             .Add(Word(0x84, i, 0, 2))
             .Add(OperatorWord(0x0C, i, i))
             .Add(ConvWord(i, v))
             .Add(Word(0x9C, v)),
         true},
        {"add.i.i over a double", Code().Add(Word(0xC0, d)).AddReal(1).Add(Word(0x84, i, 0, 2)).Add(OperatorWord(0x0C, i, i)),
         false},
        {"set.d.i feeds bf",
         Code()
             .Add(Word(0x84, i, 0, 1))
             .Add(Word(0xC0, d))
             .AddReal(1)
             .Add(SetWord(3, i, d))
             .Add(BranchWord(0xB8, 1)),
         true},
        {"neg.i in place", Code().Add(Word(0x84, i, 0, 1)).Add(Word(0x11, i)).Add(ConvWord(i, v)).Add(Word(0x9C, v)),
         true},
        {"mul.i.i is no value for ret.v",
         Code().Add(Word(0x84, i, 0, 1)).Add(Word(0x84, i, 0, 2)).Add(OperatorWord(0x08, i, i)).Add(Word(0x9C, v)),
         false},
        {"add mode 1 gives a value",
         Code().Add(Word(0x84, i, 0, 1)).Add(Word(0x84, i, 0, 2)).Add(OperatorWord(0x0C, i, i, 1)).Add(Word(0x9C, v)),
         true},
        {"a pair not computed still types (it raises when run)",
         Code().Add(Word(0x84, i, 0, 1)).Add(Word(0x84, i, 0, 2)).Add(OperatorWord(0x0C, b, i)).Add(Word(0x9C, v)),
         true},
    };
    // An add gives an int of 4 bytes, so it needs conv.i.v before ret.v can take it; mode 1 gives
    // a value and needs none. The add over a double fails because its word names an int on the
    // left where 8 bytes of double lie. The bool with int pair passes, as the verifier types it as
    // a value and leaves the error to the handler.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The default tables are enough, because none of these words names a function or a
        // variable.
        VMVerifyTables tables;
        std::string error;
        EXPECT_EQ(VM_Verify(c.code.Bytes(), uint32_t(c.code.Length()), {0}, tables, &error), c.passes) << error;
    }
}

} // namespace

namespace {

// The message of the reference error last thrown; the interpreter's side of the handler search
// records it and takes nothing, so the runtime drops the error as it does with no handler.
std::string s_thrown;

// Stands in for the search for a handler. It must copy the message here, while the error is still
// pending, since the runtime drops it after the answer.
bool RecordThrown()
{
    // Emptied first, so an error that is no object or has no text message reads as empty and fails
    // the comparison instead of showing an older message.
    s_thrown.clear();
    const RValue& pending = ExceptionHook.pendingValue;
    if (pending.Kind() == VALUE_OBJECT && pending.AsObject() != nullptr)
        if (const RValue* message = PTObjectBase_FindMember(pending.AsObject(), "message"))
            if (message->Kind() == VALUE_STRING) s_thrown = message->AsString();
    // False says that no handler was found, so the throw returns to the operator, which then ends
    // with nothing pushed.
    return false;
}

} // namespace

// Each mode variant with an unset operand on either side throws its reference error, worded as
// each handler words it; nothing is pushed.
TEST(VMOperators, ModeVariantsNameTheirUnsetOperand)
{
    constexpr uint32_t d = VM_TYPE_DOUBLE, v = VM_TYPE_VARIABLE;
    // The texts differ from handler to handler, even between the two modes of add, and mul, div
    // and mod say lhs for either side. They are listed in full, so a change to any of them shows.
    struct Row {
        const char* name;
        uint8_t opcode;
        uint32_t mode;
        const char* before; // the left operand unset
        const char* after;  // the right operand unset
    } rows[] = {
        {"add, mode 1", 0x0C, 1, "could not find variable before '+' operator", "could not find variable after '+' operator"},
        {"add, mode 2", 0x0C, 2, "could not find variable before '+'", "could not find variable after '+'"},
        {"sub", 0x0D, 1, "could not find variable before '-'", "could not find variable after '-'"},
        {"mul", 0x08, 1, "could not find lhs variable on multiply", "could not find lhs variable on multiply"},
        {"div", 0x09, 1, "could not find lhs variable on div", "could not find lhs variable on div"},
        {"mod", 0x0B, 1, "could not find lhs variable on mod", "could not find lhs variable on mod"},
        {"and", 0x0E, 1, "could not find variable before '&'", "could not find variable after '&'"},
        {"or", 0x0F, 1, "could not find variable before '|'", "could not find variable after '|'"},
        {"xor", 0x10, 1, "could not find variable before '^'", "could not find variable after '^'"},
        {"shl", 0x13, 1, "could not find variable before '<<'", "could not find variable after '<<'"},
        {"shr", 0x14, 1, "could not find variable before '>>'", "could not find variable after '>>'"},
    };
    struct Set {
        uint32_t kind;
        const char* before;
        const char* after;
    } sets[] = {
        {7, "could not find lhs variable on assignment", "could not find lhs variable on assignment"},
        {8, "could not find lhs variable on assignment", "could not find lhs variable on assignment"},
        {9, "could not find lhs variable on assignment", "could not find lhs variable on assignment"},
        {10, "could not find lhs variable on assignment", "could not find lhs variable on assignment"},
        {11, "could not find variable before 'in'", "could not find variable after 'in'"},
        {12, "could not find variable before comparison", "could not find variable after comparison"},
        {13, "could not find variable before comparison", "could not find variable after comparison"},
        {14, "could not find variable before '==='/'!=='", "could not find variable after '==='/'!=='"},
        {15, "could not find variable before '==='/'!=='", "could not find variable after '==='/'!=='"},
    };
    // With one operand there is no side to name, only the wording of each mode.
    struct Unary {
        const char* name;
        uint8_t opcode;
        uint32_t mode;
        const char* text;
    } unaries[] = {
        {"neg, mode 1", 0x11, 1, "could not find lhs variable in unary-"},
        {"neg, mode 2", 0x11, 2, "could not find lhs variable in unary - #2"},
        {"not, mode 1", 0x12, 1, "could not find lhs variable in logical not"},
        {"not, mode 2", 0x12, 2, "could not find lhs variable in binary not"},
        {"conv, mode 1", 0x07, 1, "could not find lhs variable on conv"},
        {"conv, mode 2", 0x07, 2, "could not find lhs variable on conv"},
    };

    ExceptionInterpreterHooks& hooks = Exception_InterpreterHooks();
    // The hook table is shared by the whole process, so the entry found here is put back at the
    // end. The checks in between use EXPECT and not ASSERT, so a failed one still reaches that
    // line.
    const auto kept = hooks.unwindToHandler;
    hooks.unwindToHandler = RecordThrown;
    auto expect = [](uint32_t word, const std::vector<Operand>& operands, const char* text) {
        Stack stack;
        for (const Operand& o : operands) stack.Push(o);
        // A mark unlike anything the hook leaves: if it is still there afterwards, the hook was
        // not called at all, while an empty text means it was called with no message.
        s_thrown = "(none)";
        const Outcome outcome = Call(g_VMOpcodeTable[VM_HandlerIndexOf(word)], word, stack);
        // The reference error goes to the runtime's thrower and not out as a C++ exception, so
        // Call must see a normal return.
        EXPECT_FALSE(outcome.raised) << outcome.error;
        EXPECT_EQ(s_thrown, text);
        // Both operands must be consumed although there is no result; anything left would shift
        // the items of the code that follows.
        EXPECT_EQ(stack.Width(), 0);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The unset operand stands first on the left and then on the right, with the plain 1
        // opposite, so each text is tied to the side that caused it.
        expect(OperatorWord(row.opcode, v, d, row.mode), {V(Unset()), D(1)}, row.before);
        expect(OperatorWord(row.opcode, d, v, row.mode), {D(1), V(Unset())}, row.after);
    }
    for (const Set& set : sets) {
        SCOPED_TRACE("set kind " + std::to_string(set.kind));
        expect(SetWord(set.kind, v, d), {V(Unset()), D(1)}, set.before);
        expect(SetWord(set.kind, d, v), {D(1), V(Unset())}, set.after);
    }
    for (const Unary& unary : unaries) {
        SCOPED_TRACE(unary.name);
        // Both type fields are v: neg and not have a single operand, and conv needs a target in
        // the second field as well.
        expect(Word(unary.opcode, v, v, int32_t(unary.mode << 8)), {V(Unset())}, unary.text);
    }
    hooks.unwindToHandler = kept;
}
