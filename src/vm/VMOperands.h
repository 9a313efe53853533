#pragma once
// The operand protocol of the operator handlers (arithmetic, bitwise, shifts, unary, conversion,
// comparison): reading typed operands off the value stack, classifying a variable by its kind,
// parsing string operands, the result slot and its width, the truncation of reals, and the
// messages each handler raises.
//
// Invariants:
// - A handler consumes every slot it pops: a string operand's reference is released once its
//   text has been used (the text is copied out first, so a raise that throws leaks nothing), a
//   variable operand is released after use.
// - Reals become integers toward zero; NaN and values outside the width give the width's
//   smallest value. No conversion here is undefined behaviour for any input.
// - Shift counts are taken modulo the width as unsigned numbers.

#include <cstdint>
#include <cstring>

#include "core/OwnedValue.h"
#include "core/RValue.h"
#include "vm/VMInstruction.h"

struct VMExecContext;

// ---- truncation without undefined behaviour ----

constexpr int32_t VM_TruncToInt32(double d)
{
    // The open interval (-2^31 - 1, 2^31) truncates into the width; NaN fails both tests.
    if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
    return int32_t(d);
}

constexpr int64_t VM_TruncToInt64(double d)
{
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return INT64_MIN;
    return int64_t(d);
}

// Two's-complement arithmetic on the unsigned image: wraps instead of overflowing.
constexpr int32_t VM_Wrap32(uint32_t bits)
{
    return int32_t(bits);
}
constexpr int64_t VM_Wrap64(uint64_t bits)
{
    return int64_t(bits);
}

// ---- stack slots ----

// Values go to the stack as two 8-byte halves (the payload, then the flags and kind words) and
// come back the same way, and a value is taken field by field: each read then has the width of
// the write it follows (a value's own fields are written one by one), so it is forwarded from
// that write rather than waiting for it to reach the cache.
inline void VM_StoreValue(uint8_t* at, const RValue& value)
{
    const uint64_t payload = uint64_t(value.RawPayload());
    const uint64_t words = uint64_t(value.kind) << 32 | value.flags;
    std::memcpy(at, &payload, 8);
    std::memcpy(at + 8, &words, 8);
}

inline RValue VM_LoadValue(const uint8_t* at)
{
    uint64_t payload, words;
    std::memcpy(&payload, at, 8);
    std::memcpy(&words, at + 8, 8);
    RValue value;
    value.SetRawPayload(int64_t(payload));
    value.flags = uint32_t(words);
    value.kind = uint32_t(words >> 32);
    return value;
}

// An item's two halves as they lie on the stack, each read with the width of the write it
// follows, and held apart: a compiler otherwise merges the halves of a value it keeps across a call
// into one 16-byte read, which waits until both writes reach the cache.
struct VMItemHalves {
    uint64_t payload, words;
};
inline VMItemHalves VM_LoadHalves(const uint8_t* at)
{
    VMItemHalves halves;
    std::memcpy(&halves.payload, at, 8);
    std::memcpy(&halves.words, at + 8, 8);
    asm("" : "+r"(halves.payload), "+r"(halves.words));
    return halves;
}
inline void VM_StoreHalves(uint8_t* at, const VMItemHalves& halves)
{
    std::memcpy(at, &halves.payload, 8);
    std::memcpy(at + 8, &halves.words, 8);
}

// A 16-byte item of the value stack, which is only 4-aligned (items are packed without gaps):
// loaded into an aligned value and stored back when the scope ends.
class VMStackValue {
public:
    explicit VMStackValue(uint8_t* at) : m_at(at), m_value(VM_LoadValue(at)) {}
    ~VMStackValue() { VM_StoreValue(m_at, m_value); }
    VMStackValue(const VMStackValue&) = delete;
    VMStackValue& operator=(const VMStackValue&) = delete;
    RValue* get() { return &m_value; }

private:
    uint8_t* m_at;
    RValue m_value;
};

// ---- operands ----

// A variable's kind, as the operator handlers class it.
enum VMVariableClass : uint8_t {
    VM_CLASS_NUMBER = 0, // took a working type
    VM_CLASS_POINTER,
    VM_CLASS_UNDEFINED,
    VM_CLASS_ARRAY,
    VM_CLASS_OTHER,
};

// An operand as read off the stack. A string's holder is owned here until released, however the
// handler ends (a raise that throws included).
struct VMOperand {
    VMOperand() = default;
    ~VMOperand()
    {
        if (holder != nullptr) RefString_Release(holder);
    }
    VMOperand(const VMOperand&) = delete;
    VMOperand& operator=(const VMOperand&) = delete;

    uint32_t declared = VM_TYPE_EMPTY; // the data type; a parsed raw string counts as d
    uint32_t work = VM_TYPE_EMPTY;     // the working type the pair code is made of
    double d = 0.0;                    // work d (and f, widened)
    int64_t l = 0;                     // work i (sign-extended) and l
    const char* text = "";             // work s: the holder's text, valid while it is held
    size_t length = 0;
    RefString* holder = nullptr; // work s: the reference the slot held
    bool parseFailed = false;
    VMVariableClass variableClass = VM_CLASS_NUMBER;
    bool fromVariable = false;
};

// The kinds of variable that own something or take no working type, and raw strings: out of
// the hot path.
void VM_ReadVariableOperand(uint8_t* at, VMOperand* out);
void VM_ReadStringOperand(uint8_t* at, VMOperand* out);

// Reads the operand at *at by its declared type and moves *at past it (types 7 and up occupy
// nothing). A variable is classified: real and bool become d, int32 i, int64 l, string s; the
// other kinds stay v with their class, and the variable is released. A string's holder moves to
// the operand (released by VM_ReleaseOperand, the parse, or the operand's end).
inline void VM_ReadOperand(uint8_t** at, uint32_t type, VMOperand* out)
{
    uint8_t* p = *at;
    out->declared = type;
    out->work = type;
    switch (type) {
    case VM_TYPE_DOUBLE:
        std::memcpy(&out->d, p, 8);
        *at = p + 8;
        return;
    case VM_TYPE_FLOAT: {
        float f;
        std::memcpy(&f, p, 4);
        out->d = double(f);
        *at = p + 4;
        return;
    }
    case VM_TYPE_INT:
    case VM_TYPE_BOOL: {
        int32_t i;
        std::memcpy(&i, p, 4);
        out->l = i;
        *at = p + 4;
        return;
    }
    case VM_TYPE_LONG:
        std::memcpy(&out->l, p, 8);
        *at = p + 8;
        return;
    case VM_TYPE_VARIABLE: {
        // The whole kind word: a word with upper bits set is no kind these handlers know.
        uint32_t kind;
        std::memcpy(&kind, p + 12, 4);
        out->fromVariable = true;
        if (kind == VALUE_REAL || kind == VALUE_BOOL) {
            out->work = VM_TYPE_DOUBLE;
            std::memcpy(&out->d, p, 8);
        } else if (kind == VALUE_INT32) {
            int32_t i;
            std::memcpy(&i, p, 4);
            out->work = VM_TYPE_INT;
            out->l = i;
        } else if (kind == VALUE_INT64) {
            out->work = VM_TYPE_LONG;
            std::memcpy(&out->l, p, 8);
        } else {
            VM_ReadVariableOperand(p, out);
        }
        *at = p + 16;
        return;
    }
    case VM_TYPE_STRING:
        VM_ReadStringOperand(p, out);
        *at = p + 8;
        return;
    default:
        return; // occupies nothing; no handler computes it
    }
}
// Parses a working s into d (the platform's text-to-double; a failed parse raises "unable to
// convert string ..." through PTError and leaves the operand s). Releases the holder either way.
// True when it parsed.
bool VM_ParseOperand(VMOperand* operand);
void VM_ReleaseOperand(VMOperand* operand);

// Texts of one handler's typed-path failures. A null parseRightVariable means parse.
struct VMOperatorMessages {
    const char* right[4]; // pointer, undefined, array, other kind
    const char* left[4];
    const char* parse;
    const char* parseRightVariable;
    const char* notComputed;
};

// Reports a variable operand that took no working type (VM_RuntimeError with the side's text).
void VM_ReportVariableClass(VMExecContext* context, const VMOperand& operand, bool right,
                            const VMOperatorMessages& messages);

// The reports of variables that took no working type (right first) and the parse of strings
// (when parseStrings), after both operands are read.
void VM_FinishPair(VMOperand* left, VMOperand* right, bool parseStrings, VMExecContext* context,
                   const VMOperatorMessages& messages);

// Pops both operands of a two-operand typed path: right at sp, left below it; reports variable
// classes (right first). Strings are parsed to d when parseStrings, reporting the parse text.
// Returns the position behind both.
inline uint8_t* VM_ReadPair(uint32_t word, uint8_t* sp, VMOperand* left, VMOperand* right, bool parseStrings,
                            VMExecContext* context, const VMOperatorMessages& messages)
{
    uint8_t* at = sp;
    VM_ReadOperand(&at, VM_FirstType(word), right);
    VM_ReadOperand(&at, VM_SecondType(word), left);
    if (left->work >= VM_TYPE_VARIABLE || right->work >= VM_TYPE_VARIABLE)
        VM_FinishPair(left, right, parseStrings, context, messages);
    return at;
}

// The result slot: 16 bytes when either declared type is v, else the width of resultType.
// Writes the result at behind - width; returns that position. Inline: every typed path ends in
// one.
template <class Fill>
uint8_t* VM_PutResultValue(uint8_t* behind, Fill fill)
{
    RValue value;
    value.flags = 0;
    fill(&value);
    VM_StoreValue(behind - 16, value);
    return behind - 16;
}

inline uint8_t* VM_PushResultReal(uint8_t* behind, bool variable, double d)
{
    if (variable) return VM_PutResultValue(behind, [d](RValue* v) { v->SetReal(d); });
    std::memcpy(behind - 8, &d, 8);
    return behind - 8;
}

inline uint8_t* VM_PushResultInt32(uint8_t* behind, bool variable, int32_t i)
{
    if (variable) return VM_PutResultValue(behind, [i](RValue* v) { v->SetInt32(i); });
    std::memcpy(behind - 4, &i, 4);
    return behind - 4;
}

inline uint8_t* VM_PushResultInt64(uint8_t* behind, bool variable, int64_t l)
{
    if (variable) return VM_PutResultValue(behind, [l](RValue* v) { v->SetInt64(l); });
    std::memcpy(behind - 8, &l, 8);
    return behind - 8;
}

inline uint8_t* VM_PushResultBool(uint8_t* behind, bool variable, int32_t b)
{
    if (variable)
        return VM_PutResultValue(behind, [b](RValue* v) {
            v->SetReal(b != 0 ? 1.0 : 0.0);
            v->kind = VALUE_BOOL;
        });
    std::memcpy(behind - 4, &b, 4);
    return behind - 4;
}

// Adopts holder (one reference); null is the empty text.
inline uint8_t* VM_PushResultString(uint8_t* behind, bool variable, RefString* holder)
{
    if (variable) return VM_PutResultValue(behind, [holder](RValue* v) { v->SetRefString(holder); });
    std::memcpy(behind - 8, &holder, 8);
    return behind - 8;
}
// A new holder of one reference over a copy of the bytes.
RefString* VM_MakeHolder(const char* bytes, size_t length);

inline bool VM_EitherVariable(const VMOperand& left, const VMOperand& right)
{
    return left.declared == VM_TYPE_VARIABLE || right.declared == VM_TYPE_VARIABLE;
}

// ---- the conversion variants ----

// Decodes the operand at *at into value (a fresh value the caller releases) and moves *at past
// it: a variable is taken over, d, f, i and l become reals, b a bool, s a string adopting the
// slot's reference, 9 undefined; any other type occupies nothing and leaves value unset.
void VM_DecodeStackOperand(uint8_t** at, uint32_t type, RValue* value);

// The end of a typed path that computed nothing: the error, operands consumed. Returns behind.
uint8_t* VM_NotComputed(uint8_t* behind, VMOperand* left, VMOperand* right, VMExecContext* context,
                        const VMOperatorMessages& messages);

// Both operands of a conversion variant, right first, as fresh values.
struct VMDecodedPair {
    OwnedValue left;
    OwnedValue right;
    uint8_t* behind;

    VMDecodedPair(uint32_t word, uint8_t* sp)
    {
        uint8_t* at = sp;
        VM_DecodeStackOperand(&at, VM_FirstType(word), right.get());
        VM_DecodeStackOperand(&at, VM_SecondType(word), left.get());
        behind = at;
    }
    // Throws the reference error of the first unset side; true when one was.
    bool Unset(const char* leftText, const char* rightText);
};

// Writes a 16-byte real at behind - 16; returns that position.
uint8_t* VM_PushReal(uint8_t* behind, double d);
// Writes a raw 4-byte integer at behind - 4.
uint8_t* VM_PushRaw32(uint8_t* behind, int32_t i);

// ---- typing, for the verifier ----

// The item an operator instruction (conv, the arithmetic, bitwise and shift handlers, neg, not,
// set) leaves in place of its operands: a data type, or VM_TYPE_EMPTY when its typed path
// computes no such pair (it then raises, which ends the run). The operands it takes are its
// first data type (on top) and, except for neg and not, its second.
uint32_t VM_OperatorResultType(uint32_t word);
