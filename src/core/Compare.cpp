/*
 * Orders two values of any kinds by looking up a rule in a table that is built at compile time.
 * PTCompareVal settles unset and out-of-range kinds first, then makes one call through RULES and
 * returns what the rule returns. Rules for mixed kinds come in pairs, one per operand order,
 * because each rule reads its operands as fixed kinds and must keep the sign right. The
 * RValue_Less functions wrap their constant in a value and take the same path with the global
 * epsilon.
 */
#include "core/Compare.h"

#include <array>
#include <cmath>
#include <cstring>
#include <functional>

#include "core/Convert.h"
#include "core/Error.h"
#include "core/RValue.h"
#include "core/TextParse.h"

// One rule per pair of kinds, picked from a 16 x 16 table by (kind of a) * 16 + kind of b, so
// a comparison costs one indexed call whatever the pair. Unset is tested before the table
// because its kind number does not fit it.

double g_CompareEpsilon = 1e-05;

namespace {

using CompareRule = int (*)(const RValue* a, const RValue* b, double epsilon, bool raise);

// Compares instead of subtracting, so nothing can overflow: the lowest int32 against 1 gives -1,
// where a difference would not fit. Both arguments share one type, so callers widen or narrow
// explicitly.
template <class T>
int ByValue(T a, T b)
{
    return a < b ? -1 : (a == b ? 0 : 1);
}

// NaN counts as positive.
template <class T>
int Sign(T d)
{
    return d == 0 ? 0 : (d < 0 ? -1 : 1);
}

template <class T>
int WithinEpsilon(T d, double epsilon)
{
    return std::fabs(double(d)) <= epsilon ? 0 : Sign(d);
}

int RealReal(const RValue* a, const RValue* b, double eps, bool)
{
    return Compare_Reals(a->AsReal(), b->AsReal(), eps);
}

// Both sides are narrowed to float before subtracting, so whole numbers above 2^24 can merge: the
// real 16777216 equals the int32 16777217.
int RealInt32(const RValue* a, const RValue* b, double eps, bool)
{
    return WithinEpsilon(float(a->AsReal()) - float(b->AsInt32()), eps);
}

int Int32Real(const RValue* a, const RValue* b, double eps, bool)
{
    return WithinEpsilon(float(a->AsInt32()) - float(b->AsReal()), eps);
}

// Works in double, which is exact for whole numbers up to 2^53. Beyond that neighbours can merge:
// the int64 9007199254740993 equals the real 9007199254740992.
int RealInt64(const RValue* a, const RValue* b, double eps, bool)
{
    return WithinEpsilon(a->AsReal() - double(b->AsInt64()), eps);
}

int Int64Real(const RValue* a, const RValue* b, double eps, bool)
{
    return WithinEpsilon(double(a->AsInt64()) - b->AsReal(), eps);
}

int Int32Int32(const RValue* a, const RValue* b, double, bool)
{
    return ByValue(a->AsInt32(), b->AsInt32());
}

// The int32 is widened rather than the int64 narrowed, so 0 against 4294967296 gives -1 instead of
// a false match on the low 32 bits.
int Int32Int64(const RValue* a, const RValue* b, double, bool)
{
    return ByValue(int64_t(a->AsInt32()), b->AsInt64());
}

int Int64Int32(const RValue* a, const RValue* b, double, bool)
{
    return ByValue(a->AsInt64(), int64_t(b->AsInt32()));
}

int Int64Int64(const RValue* a, const RValue* b, double, bool)
{
    return ByValue(a->AsInt64(), b->AsInt64());
}

// The bool is read as a real and cut to an integer, which makes the comparison exact; epsilon
// plays no part.
int BoolInt32(const RValue* a, const RValue* b, double, bool)
{
    return ByValue(Convert_TruncToInt32(a->AsReal()), b->AsInt32());
}

int Int32Bool(const RValue* a, const RValue* b, double, bool)
{
    return ByValue(a->AsInt32(), Convert_TruncToInt32(b->AsReal()));
}

int BoolInt64(const RValue* a, const RValue* b, double, bool)
{
    return ByValue(Convert_TruncToInt64(a->AsReal()), b->AsInt64());
}

int Int64Bool(const RValue* a, const RValue* b, double, bool)
{
    return ByValue(a->AsInt64(), Convert_TruncToInt64(b->AsReal()));
}

int StringString(const RValue* a, const RValue* b, double, bool)
{
    const char* ta = Convert_StringText(a);
    const char* tb = Convert_StringText(b);
    // A missing text equals another missing text or an empty one. Against "a" it gives 1 from
    // either side, which means unequal and not greater.
    if (ta == nullptr || tb == nullptr) {
        const char* present = ta ? ta : tb;
        return present == nullptr || *present == '\0' ? 0 : 1;
    }
    // One text (a constant compared with itself where a value was set from it) is equal unread.
    if (ta == tb) return 0;
    // strcmp orders by unsigned bytes, as the comparison must.
    return Sign(std::strcmp(ta, tb));
}

// A real against a string's number: exact, no epsilon; an unreadable text is unequal.
int RealAgainstText(double real, const RValue* text, bool textOnLeft, bool raise)
{
    bool failed = false;
    double parsed = VM_ParseReal(Convert_StringText(text), raise, &failed);
    // The result is 1 on whichever side the text stands, so an unreadable text is never less than
    // or equal to a number.
    if (failed) return 1;
    // The subtraction follows the operand order: "3" against 5 gives 3 - 5 and so -1, while 5
    // against "3" gives 1.
    double d = textOnLeft ? parsed - real : real - parsed;
    // Two infinities of one sign subtract to NaN, which Sign would report as 1, so they are made
    // equal here. Opposite infinities subtract to an infinity and need no help.
    if (std::isnan(d) && std::isinf(parsed) && std::isinf(real)) d = 0.0;
    return Sign(d);
}

int RealString(const RValue* a, const RValue* b, double, bool raise)
{
    return RealAgainstText(a->AsReal(), b, false, raise);
}

int StringReal(const RValue* a, const RValue* b, double, bool raise)
{
    return RealAgainstText(b->AsReal(), a, true, raise);
}

// Parses `text` as an int64 and compares by `compare`; an unreadable text is unequal.
template <class Compare>
int IntegerAgainstText(const RValue* text, bool raise, Compare compare)
{
    // The comparison is passed in as a callback so that it runs only on a successful parse, and so
    // that each caller can place the parsed number on its own side.
    bool failed = false;
    int64_t parsed = VM_ParseInt64(Convert_StringText(text), raise, &failed);
    return failed ? 1 : compare(parsed);
}

int Int32String(const RValue* a, const RValue* b, double, bool raise)
{
    return IntegerAgainstText(b, raise, [a](int64_t n) { return ByValue(a->AsInt32(), int32_t(n)); });
}

int StringInt32(const RValue* a, const RValue* b, double, bool raise)
{
    return IntegerAgainstText(a, raise, [b](int64_t n) { return ByValue(int32_t(n), b->AsInt32()); });
}

int Int64String(const RValue* a, const RValue* b, double, bool raise)
{
    return IntegerAgainstText(b, raise, [a](int64_t n) { return ByValue(a->AsInt64(), n); });
}

int StringInt64(const RValue* a, const RValue* b, double, bool raise)
{
    return IntegerAgainstText(a, raise, [b](int64_t n) { return ByValue(n, b->AsInt64()); });
}

// The text is parsed as a bool, not as a number, and both sides are then compared as int32, with
// the parsed side being 0 or 1.
int BoolString(const RValue* a, const RValue* b, double, bool raise)
{
    bool failed = false;
    bool parsed = VM_ParseBool(Convert_StringText(b), raise, &failed);
    return failed ? 1 : ByValue(Convert_TruncToInt32(a->AsReal()), int32_t(parsed));
}

int StringBool(const RValue* a, const RValue* b, double, bool raise)
{
    bool failed = false;
    bool parsed = VM_ParseBool(Convert_StringText(a), raise, &failed);
    return failed ? 1 : ByValue(int32_t(parsed), Convert_TruncToInt32(b->AsReal()));
}

int RefRef(const RValue* a, const RValue* b, double, bool)
{
    // The whole payload, as it always was: a ref's upper half is 0 unless something wrote bits.
    return ByValue(a->RawPayload(), b->RawPayload());
}

// Pointers have no order worth exposing; ordering by address keeps the answer stable and
// antisymmetric.
int SamePointer(const RValue* a, const RValue* b, double, bool)
{
    // Two pointers or two objects: the addresses, read as bits for either kind.
    const auto pa = reinterpret_cast<const void*>(a->RawPayload());
    const auto pb = reinterpret_cast<const void*>(b->RawPayload());
    // std::less gives a total order over unrelated pointers, which the built-in < does not
    // promise.
    return pa == pb ? 0 : (std::less<const void*>()(pa, pb) ? -1 : 1);
}

// Arrays are compared by identity, not contents: two arrays with the same elements give 1. A null
// array is unequal even to another null array.
int ArrayArray(const RValue* a, const RValue* b, double, bool)
{
    return a->AsArray() != nullptr && a->AsArray() == b->AsArray() ? 0 : 1;
}

// A null array counts as undefined, so the pair is equal; a real array gives 1.
int ArrayUndefined(const RValue* a, const RValue*, double, bool)
{
    return a->AsArray() == nullptr ? 0 : 1;
}

int UndefinedArray(const RValue*, const RValue* b, double, bool)
{
    return b->AsArray() == nullptr ? 0 : 1;
}

int UndefinedUndefined(const RValue*, const RValue*, double, bool)
{
    return 0;
}

int NotComparable(const RValue*, const RValue*, double, bool)
{
    return COMPARE_NOT_COMPARABLE;
}

int ArrayAgainstScalar(const RValue*, const RValue*, double, bool raise)
{
    // When errors are off, or the raise returns, the pair is merely unequal.
    if (raise) PTError("Illegal array use");
    return 1;
}

// The fallback looks only at the left kind: a real on the left gives -1 and everything else 1.
// Undefined against a string lands here and gives 1.
int Unrelated(const RValue* a, const RValue*, double, bool)
{
    return a->Kind() == VALUE_REAL ? -1 : 1;
}

// The kinds that an undefined is not comparable with and that an array is illegal against.
constexpr RValueKind SCALAR_KINDS[] = {VALUE_REAL, VALUE_OBJECT, VALUE_INT32, VALUE_INT64, VALUE_BOOL, VALUE_REF};

constexpr std::array<CompareRule, 256> MakeRules()
{
    std::array<CompareRule, 256> rules{};
    // Filling the table first means that no entry is null, so PTCompareVal can call whatever it
    // finds.
    for (CompareRule& rule : rules) rule = Unrelated;
    // The left kind picks the row and the right kind the column: kinds 2 and 5 go to 2 * 16 + 5 =
    // 37. PTCompareVal must use the same formula.
    auto set = [&rules](RValueKind a, RValueKind b, CompareRule rule) { rules[a * 16 + b] = rule; };

    for (RValueKind a : {VALUE_REAL, VALUE_BOOL})
        for (RValueKind b : {VALUE_REAL, VALUE_BOOL}) set(a, b, RealReal);
    // Refs share the int32 rules against reals, int64s, bools and strings. Pairs of two int32s or
    // two refs are set separately below.
    for (RValueKind i : {VALUE_INT32, VALUE_REF}) {
        set(VALUE_REAL, i, RealInt32);
        set(i, VALUE_REAL, Int32Real);
        set(i, VALUE_INT64, Int32Int64);
        set(VALUE_INT64, i, Int64Int32);
        set(VALUE_BOOL, i, BoolInt32);
        set(i, VALUE_BOOL, Int32Bool);
        set(i, VALUE_STRING, Int32String);
        set(VALUE_STRING, i, StringInt32);
    }
    set(VALUE_REAL, VALUE_INT64, RealInt64);
    set(VALUE_INT64, VALUE_REAL, Int64Real);
    set(VALUE_INT32, VALUE_INT32, Int32Int32);
    set(VALUE_INT64, VALUE_INT64, Int64Int64);
    set(VALUE_REF, VALUE_REF, RefRef);
    set(VALUE_BOOL, VALUE_INT64, BoolInt64);
    set(VALUE_INT64, VALUE_BOOL, Int64Bool);
    set(VALUE_STRING, VALUE_STRING, StringString);
    set(VALUE_REAL, VALUE_STRING, RealString);
    set(VALUE_STRING, VALUE_REAL, StringReal);
    set(VALUE_INT64, VALUE_STRING, Int64String);
    set(VALUE_STRING, VALUE_INT64, StringInt64);
    set(VALUE_BOOL, VALUE_STRING, BoolString);
    set(VALUE_STRING, VALUE_BOOL, StringBool);
    set(VALUE_PTR, VALUE_PTR, SamePointer);
    set(VALUE_OBJECT, VALUE_OBJECT, SamePointer);
    set(VALUE_ARRAY, VALUE_ARRAY, ArrayArray);
    set(VALUE_ARRAY, VALUE_UNDEFINED, ArrayUndefined);
    set(VALUE_UNDEFINED, VALUE_ARRAY, UndefinedArray);
    set(VALUE_UNDEFINED, VALUE_UNDEFINED, UndefinedUndefined);
    // SCALAR_KINDS contains neither undefined nor array, so this loop leaves the pairs of those
    // two kinds set above intact.
    for (RValueKind k : SCALAR_KINDS) {
        set(VALUE_UNDEFINED, k, NotComparable);
        set(k, VALUE_UNDEFINED, NotComparable);
        set(VALUE_ARRAY, k, ArrayAgainstScalar);
        set(k, VALUE_ARRAY, ArrayAgainstScalar);
    }
    return rules;
}

// Being constexpr, the table is ready before any static initialiser runs a comparison.
constexpr std::array<CompareRule, 256> RULES = MakeRules();

// The kinds that make a comparison with unset an error rather than merely unequal.
bool IsUnsetComparable(RValueKind kind)
{
    switch (kind) {
    case VALUE_REAL:
    case VALUE_ARRAY:
    case VALUE_OBJECT:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF:
    case VALUE_UNSET:
        return true;
    // Strings, pointers and undefined end here; against unset they raise nothing and fall through
    // to Unrelated.
    default:
        return false;
    }
}

} // namespace

int PTCompareVal(const RValue* a, const RValue* b, double epsilon, bool raiseErrors)
{
    RValueKind ka = a->Kind();
    RValueKind kb = b->Kind();
    if ((ka == VALUE_UNSET && IsUnsetComparable(kb)) || (kb == VALUE_UNSET && IsUnsetComparable(ka))) {
        // While errors are suppressed the raise returns; unset is then merely unequal.
        PTError("Cannot compare unset variables");
        return COMPARE_GREATER;
    }
    // This must come before the lookup, since a large kind would read a wrong entry or run past
    // the table: kinds 1 and 17 would give 33, the entry for kinds 2 and 1.
    if (ka > 15 || kb > 15) return Unrelated(a, b, epsilon, raiseErrors);
    return RULES[ka * 16 + kb](a, b, epsilon, raiseErrors);
}

void Compare_SetEpsilon(double epsilon)
{
    g_CompareEpsilon = epsilon;
}

namespace {

// The constant becomes a real, so the table's rules for a real on the right apply, and errors are
// raised.
int CompareWithReal(const RValue* a, double c)
{
    RValue constant;
    RValue_MakeReal(&constant, c);
    return PTCompareVal(a, &constant, g_CompareEpsilon, true);
}

} // namespace

// A value within epsilon of c counts as equal and so not less: with 1e-05, 4.999999 against 5
// gives false.
bool RValue_LessInt(const RValue* a, int32_t c)
{
    return CompareWithReal(a, c) == COMPARE_LESS;
}

bool RValue_LessEqualInt(const RValue* a, int32_t c)
{
    int result = CompareWithReal(a, c);
    // Both results are named because COMPARE_NOT_COMPARABLE is -2; a test for <= 0 would make
    // undefined pass.
    return result == COMPARE_LESS || result == COMPARE_EQUAL;
}

// The constant stays an int64, since a double cannot hold every one. An int64 of 9007199254740992
// is thus less than 9007199254740993, where a real constant would make them equal.
bool RValue_LessInt64(const RValue* a, int64_t c)
{
    RValue constant;
    RValue_MakeInt64(&constant, c);
    return PTCompareVal(a, &constant, g_CompareEpsilon, true) == COMPARE_LESS;
}
