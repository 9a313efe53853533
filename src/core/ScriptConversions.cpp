/*
 * Converts script values to numbers, strings, booleans, primitives and 32-bit integers, and builds
 * the equality and less-than operators on top of those conversions. An object is first reduced to
 * a primitive by calling its own script methods, and the result goes through the same conversion
 * once more; an instance asked for its number gives its id instead. Results go to a caller's
 * value, and a status says whether the conversion finished, failed or is being unwound, so each
 * step checks the status before it uses the result. When a nested conversion does not finish, the
 * caller's value keeps what it held. The text helpers walk UTF-8 one code point at a time and stop
 * at the terminating zero, which callers test for before each step.
 */
#include "core/ScriptConversions.h"

// These follow the edition-5 algorithms of the script language over the runtime's value kinds.
// Numbers may arrive as reals, int32s, int64s, bools or references; the conversions treat them
// alike, while the loose comparison knows only reals among the numbers (the interpreter that
// uses it makes every number a real).
//
// Objects take part through their "valueOf" and "toString" members, found by the named-member
// protocol (core/Members.h) and called as function objects; an exception being unwound to a
// bytecode handler stops a conversion at once with status 2.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>

#include "core/Error.h"
#include "core/Members.h"
#include "core/NumberFormat.h"
#include "core/ScriptOpsInternal.h"

namespace {

// The NaN a failed text conversion gives: every fraction bit set, sign clear.
constexpr uint64_t kTextNaNBits = 0x7FFFFFFFFFFFFFFFull;
// Stands for a multi-byte sequence that the end of the text cuts short.
constexpr uint32_t kReplacementCharacter = 0xFFFD;

// Copied from the bit pattern because recreating this exact NaN through arithmetic or a library
// constant is not guaranteed; code that looks at the bits sees the same value every time.
double TextNaN()
{
    double d;
    std::memcpy(&d, &kTextNaNBits, sizeof d);
    return d;
}

// Code points above U+00A0 whose general category is Mc, Zs, Zl, Zp, Cc, Cf, Cs or Co
// (Unicode 14), as inclusive ranges in ascending order.
struct CodePointRange {
    // Both ends belong to the range, so a single code point has first equal to last.
    uint32_t first;
    uint32_t last;
};
// IsUnicodeWhiteSpace searches this table by halves, so a new range must keep the ascending order
// and must not overlap its neighbours. Code points up to U+00A0 are settled before the search and
// do not belong here.
constexpr CodePointRange kWhiteSpaceRanges[] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},     {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
    {0x0890, 0x0891},   {0x08E2, 0x08E2},     {0x0903, 0x0903},   {0x093B, 0x093B},   {0x093E, 0x0940},
    {0x0949, 0x094C},   {0x094E, 0x094F},     {0x0982, 0x0983},   {0x09BE, 0x09C0},   {0x09C7, 0x09C8},
    {0x09CB, 0x09CC},   {0x09D7, 0x09D7},     {0x0A03, 0x0A03},   {0x0A3E, 0x0A40},   {0x0A83, 0x0A83},
    {0x0ABE, 0x0AC0},   {0x0AC9, 0x0AC9},     {0x0ACB, 0x0ACC},   {0x0B02, 0x0B03},   {0x0B3E, 0x0B3E},
    {0x0B40, 0x0B40},   {0x0B47, 0x0B48},     {0x0B4B, 0x0B4C},   {0x0B57, 0x0B57},   {0x0BBE, 0x0BBF},
    {0x0BC1, 0x0BC2},   {0x0BC6, 0x0BC8},     {0x0BCA, 0x0BCC},   {0x0BD7, 0x0BD7},   {0x0C01, 0x0C03},
    {0x0C41, 0x0C44},   {0x0C82, 0x0C83},     {0x0CBE, 0x0CBE},   {0x0CC0, 0x0CC4},   {0x0CC7, 0x0CC8},
    {0x0CCA, 0x0CCB},   {0x0CD5, 0x0CD6},     {0x0D02, 0x0D03},   {0x0D3E, 0x0D40},   {0x0D46, 0x0D48},
    {0x0D4A, 0x0D4C},   {0x0D57, 0x0D57},     {0x0D82, 0x0D83},   {0x0DCF, 0x0DD1},   {0x0DD8, 0x0DDF},
    {0x0DF2, 0x0DF3},   {0x0F3E, 0x0F3F},     {0x0F7F, 0x0F7F},   {0x102B, 0x102C},   {0x1031, 0x1031},
    {0x1038, 0x1038},   {0x103B, 0x103C},     {0x1056, 0x1057},   {0x1062, 0x1064},   {0x1067, 0x106D},
    {0x1083, 0x1084},   {0x1087, 0x108C},     {0x108F, 0x108F},   {0x109A, 0x109C},   {0x1680, 0x1680},
    {0x1715, 0x1715},   {0x1734, 0x1734},     {0x17B6, 0x17B6},   {0x17BE, 0x17C5},   {0x17C7, 0x17C8},
    {0x180E, 0x180E},   {0x1923, 0x1926},     {0x1929, 0x192B},   {0x1930, 0x1931},   {0x1933, 0x1938},
    {0x1A19, 0x1A1A},   {0x1A55, 0x1A55},     {0x1A57, 0x1A57},   {0x1A61, 0x1A61},   {0x1A63, 0x1A64},
    {0x1A6D, 0x1A72},   {0x1B04, 0x1B04},     {0x1B35, 0x1B35},   {0x1B3B, 0x1B3B},   {0x1B3D, 0x1B41},
    {0x1B43, 0x1B44},   {0x1B82, 0x1B82},     {0x1BA1, 0x1BA1},   {0x1BA6, 0x1BA7},   {0x1BAA, 0x1BAA},
    {0x1BE7, 0x1BE7},   {0x1BEA, 0x1BEC},     {0x1BEE, 0x1BEE},   {0x1BF2, 0x1BF3},   {0x1C24, 0x1C2B},
    {0x1C34, 0x1C35},   {0x1CE1, 0x1CE1},     {0x1CF7, 0x1CF7},   {0x2000, 0x200F},   {0x2028, 0x202F},
    {0x205F, 0x2064},   {0x2066, 0x206F},     {0x3000, 0x3000},   {0x302E, 0x302F},   {0xA823, 0xA824},
    {0xA827, 0xA827},   {0xA880, 0xA881},     {0xA8B4, 0xA8C3},   {0xA952, 0xA953},   {0xA983, 0xA983},
    {0xA9B4, 0xA9B5},   {0xA9BA, 0xA9BB},     {0xA9BE, 0xA9C0},   {0xAA2F, 0xAA30},   {0xAA33, 0xAA34},
    {0xAA4D, 0xAA4D},   {0xAA7B, 0xAA7B},     {0xAA7D, 0xAA7D},   {0xAAEB, 0xAAEB},   {0xAAEE, 0xAAEF},
    {0xAAF5, 0xAAF5},   {0xABE3, 0xABE4},     {0xABE6, 0xABE7},   {0xABE9, 0xABEA},   {0xABEC, 0xABEC},
    {0xD800, 0xF8FF},   {0xFEFF, 0xFEFF},     {0xFFF9, 0xFFFB},   {0x11000, 0x11000}, {0x11002, 0x11002},
    {0x11082, 0x11082}, {0x110B0, 0x110B2},   {0x110B7, 0x110B8}, {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
    {0x1112C, 0x1112C}, {0x11145, 0x11146},   {0x11182, 0x11182}, {0x111B3, 0x111B5}, {0x111BF, 0x111C0},
    {0x111CE, 0x111CE}, {0x1122C, 0x1122E},   {0x11232, 0x11233}, {0x11235, 0x11235}, {0x112E0, 0x112E2},
    {0x11302, 0x11303}, {0x1133E, 0x1133F},   {0x11341, 0x11344}, {0x11347, 0x11348}, {0x1134B, 0x1134D},
    {0x11357, 0x11357}, {0x11362, 0x11363},   {0x11435, 0x11437}, {0x11440, 0x11441}, {0x11445, 0x11445},
    {0x114B0, 0x114B2}, {0x114B9, 0x114B9},   {0x114BB, 0x114BE}, {0x114C1, 0x114C1}, {0x115AF, 0x115B1},
    {0x115B8, 0x115BB}, {0x115BE, 0x115BE},   {0x11630, 0x11632}, {0x1163B, 0x1163C}, {0x1163E, 0x1163E},
    {0x116AC, 0x116AC}, {0x116AE, 0x116AF},   {0x116B6, 0x116B6}, {0x11720, 0x11721}, {0x11726, 0x11726},
    {0x1182C, 0x1182E}, {0x11838, 0x11838},   {0x11930, 0x11935}, {0x11937, 0x11938}, {0x1193D, 0x1193D},
    {0x11940, 0x11940}, {0x11942, 0x11942},   {0x119D1, 0x119D3}, {0x119DC, 0x119DF}, {0x119E4, 0x119E4},
    {0x11A39, 0x11A39}, {0x11A57, 0x11A58},   {0x11A97, 0x11A97}, {0x11C2F, 0x11C2F}, {0x11C3E, 0x11C3E},
    {0x11CA9, 0x11CA9}, {0x11CB1, 0x11CB1},   {0x11CB4, 0x11CB4}, {0x11D8A, 0x11D8E}, {0x11D93, 0x11D94},
    {0x11D96, 0x11D96}, {0x11EF5, 0x11EF6},   {0x13430, 0x13438}, {0x16F51, 0x16F87}, {0x16FF0, 0x16FF1},
    {0x1BCA0, 0x1BCA3}, {0x1D165, 0x1D166},   {0x1D16D, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
    {0xF0000, 0xFFFFD}, {0x100000, 0x10FFFD},
};

// Bools count as numbers here, which is why JS_StrictEquals finds true equal to 1. JS_ToString
// must therefore tell bools apart by itself.
bool IsNumberKind(RValueKind kind)
{
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL || kind == VALUE_REF;
}

// An unset value is not a primitive, nor is an object, so ObjectToPrimitive goes on to its next
// method when a call gives either.
bool IsPrimitiveKind(RValueKind kind)
{
    return IsNumberKind(kind) || kind == VALUE_STRING || kind == VALUE_UNDEFINED || kind == VALUE_NULL;
}

bool IsUndefinedOrNull(const RValue* v)
{
    return v->Kind() == VALUE_UNDEFINED || v->Kind() == VALUE_NULL;
}

// The numeric value of a number kind (real, bool, int32, reference, int64) as a double.
double NumberOf(const RValue* v)
{
    // Bools share the default arm with reals and are read as a real. The caller must have checked
    // for a number kind, since the default arm would read another kind's payload as a double too.
    // An int64 beyond 2^53 may round: 2^53 + 1 becomes 2^53.
    switch (v->Kind()) {
    case VALUE_INT32:
    case VALUE_REF:
        return double(v->AsInt32());
    case VALUE_INT64:
        return double(v->AsInt64());
    default:
        return v->AsReal();
    }
}

// Compares bytes, so two different encodings of the same visible character are different texts.
bool SameText(const RValue* a, const RValue* b)
{
    return std::strcmp(a->AsString(), b->AsString()) == 0;
}

// Returns the first character that is not white space, or the terminator. The look-ahead moves a
// copy of the pointer, so the character that ends the run is left unread.
const char* SkipWhiteSpace(const char* p)
{
    while (*p != '\0') {
        const char* next = p;
        if (!IsUnicodeWhiteSpace(UTF8_NextCodePoint(&next))) break;
        p = next;
    }
    return p;
}

// The terminator gives -1 like any other non-digit, which is what ends the digit loop in
// TextToNumber at the end of the text.
int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A text shorter than the prefix is no danger: strncmp stops at its terminator and reports a
// difference.
bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The number a text reads as; out is fresh.
void TextToNumber(RValue* out, const char* text, bool want64)
{
    // Zero is the answer for null, empty and all-white-space text, so the early returns below need
    // not set anything.
    RValue_MakeReal(out, 0.0);
    if (text == nullptr || *text == '\0') return;
    const char* p = SkipWhiteSpace(text);
    if (*p == '\0') return;

    // Each branch moves end past what it read; the check at the bottom then turns the result into
    // NaN if end has not moved or other text follows, as in "12px".
    const char* end = p;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        end = p + 2;
        // A bare "0x" is NaN, not zero, so one digit must be present before the loop starts.
        if (HexDigitValue(*end) < 0) {
            RValue_MakeReal(out, TextNaN());
            return;
        }
        uint64_t value = 0;
        // "0x1F" goes 1, then 1 * 16 + 15 = 31. The loop leaves end on the first character that is
        // not a hex digit.
        for (int digit; (digit = HexDigitValue(*end)) >= 0; ++end) value = value * 16 + uint64_t(digit);
        // 0x7FFFFFFF still comes out as a real, while 0x80000000 comes out as an int64. Callers of
        // JS_ToNumber must therefore accept both kinds even when want64 is false. Decimal text
        // gives a real whatever want64 says.
        if (value > uint64_t(INT32_MAX) || want64)
            RValue_MakeInt64(out, int64_t(value));
        else
            RValue_MakeReal(out, double(value));
    } else if (StartsWith(p, "Infinity") || StartsWith(p, "+Infinity") || StartsWith(p, "-Infinity")) {
        RValue_MakeReal(out, *p == '-' ? -HUGE_VAL : HUGE_VAL);
        // A leading sign adds one character to the length; without a sign the text starts at the
        // 'I'.
        end = p + (*p == 'I' ? 0 : 1) + std::strlen("Infinity");
    } else if ((*p >= '0' && *p <= '9') || *p == '.' || *p == '+' || *p == '-') {
        // The test on the first character keeps words such as "nan" and "inf" from strtod, which
        // would accept them. When strtod can read nothing it sets parsed to p, and the check below
        // sees that.
        char* parsed = nullptr;
        RValue_MakeReal(out, std::strtod(p, &parsed));
        end = parsed;
    } else {
        RValue_MakeReal(out, TextNaN());
        return;
    }
    // Nothing read ("." or a lone sign), or anything but white space after the number.
    if (end == p || *SkipWhiteSpace(end) != '\0') RValue_MakeReal(out, TextNaN());
}

void NumberToText(RValue* out, double d)
{
    if (std::isnan(d)) return RValue_MakeString(out, "NaN");
    if (std::isinf(d)) return RValue_MakeString(out, d < 0 ? "-Infinity" : "Infinity");
    // Catches negative zero as well, which compares equal to 0.0, so it prints without a sign.
    if (d == 0.0) return RValue_MakeString(out, "0");
    char buffer[256];
    // If the formatter reports failure the text is empty, and the buffer is not read.
    RValue_MakeString(out, Double_FormatShortest(buffer, &d, sizeof buffer) ? buffer : "");
}

// Reads a member by name the way the conversion asks for it: O's own member through its hook,
// else the prototype chain. An accessor pair's getter runs; the result is owned.
void ReadConversionMember(PTObjectBase* object, const char* name, RValue* out)
{
    RValue member;
    Members_GetOwn(object, &member, name);
    // The prototype is asked only when the object itself has no such member, so an own member
    // hides an inherited one.
    if (member.Kind() == VALUE_UNSET && object->m_prototype) JS_GetProperty(object->m_prototype, &member, name);
    if (RValue_IsAccessorPair(&member)) {
        // The getter is given the object being converted even when the pair was found on the
        // prototype, so an inherited getter works on the right object.
        JS_CallAccessorGetter(object, out, &member);
        return;
    }
    RValue_Free(out);
    RValue_MakeUnset(out);
    RValue_CopyWithRef(out, &member);
}

// Tries two methods in turn, and the first callable one that returns a primitive wins. If valueOf
// returns an object and toString returns "5", the result is "5". A date asked without a string or
// number hint prefers toString; other objects prefer valueOf unless the hint is for a string.
int ObjectToPrimitive(RValue* out, PTObjectBase* object, int hint)
{
    const bool isDate = object->m_className && std::strcmp(object->m_className, "Date") == 0;
    // The integer kind codes 7 and 10 count as number hints, as the interpreter passes them.
    const bool stringFirst = hint == PRIMITIVE_HINT_STRING ||
                             (hint != PRIMITIVE_HINT_NUMBER && hint != VALUE_INT32 && hint != VALUE_INT64 && isDate);
    const char* const order[2] = {stringFirst ? "toString" : "valueOf", stringFirst ? "valueOf" : "toString"};
    for (const char* name : order) {
        OwnedValue method;
        ReadConversionMember(object, name, method.get());
        // A missing member, or one that is not a function, is passed over without an error.
        if (!JS_IsCallable(method.get())) continue;
        OwnedValue result;
        // Undefined is a primitive, so a call that leaves the result alone still ends the search.
        RValue_MakeUndefined(result.get());
        if (JS_CallFunction(object, object, result.get(), method.get()->AsObject(), 0, nullptr) == JS_STATUS_UNWINDING)
            return JS_STATUS_UNWINDING;
        if (IsPrimitiveKind(result.get()->Kind())) {
            // The old value of out is released only now, with a primitive in hand; on failure or
            // unwinding it is untouched. MoveTo then hands the result over to out.
            RValue_Free(out);
            result.MoveTo(out);
            return JS_STATUS_DONE;
        }
    }
    // No message is raised here, since the wording depends on which operator asked; the callers
    // choose it.
    return JS_STATUS_FAILED;
}

// The two strings compared by code point: b a prefix of a (equal included) is not less.
bool TextLess(const char* a, const char* b)
{
    // The end of b is tested first, so equal texts give false. "ab" against "abc" runs out of a
    // first and is less; the reverse runs out of b first and is not. These tests also keep
    // UTF8_NextCodePoint from being called on a terminator.
    while (true) {
        if (*b == '\0') return false;
        if (*a == '\0') return true;
        const uint32_t ca = UTF8_NextCodePoint(&a);
        const uint32_t cb = UTF8_NextCodePoint(&b);
        if (ca != cb) return ca < cb;
    }
}

// Converts one operand of == to a number or a primitive; raises the message for its side.
int ConvertOperand(RValue* out, const RValue* value, bool toPrimitive, bool left)
{
    const int status = toPrimitive ? F_JS_ToPrimitive(out, value, PRIMITIVE_HINT_NUMBER)
                                   : JS_ToNumber(out, value, false);
    // A message is raised only for a failed conversion. An unwinding status passes through
    // silently, because an exception is already on its way to its handler.
    if (status == JS_STATUS_FAILED) {
        if (toPrimitive)
            Error_RaiseMessage(left ? "Failed to convert left-hand-side of == to a primitive."
                                    : "Failed to convert right-hand-side of == to a primitive.");
        else
            Error_RaiseMessage(left ? "Failed to convert left-hand-side of == to a number."
                                    : "Failed to convert right-hand-side of == to a number.");
    }
    return status;
}

// Which operand of a mixed pair loose equality converts, and to what.
struct MixedConversion {
    // False means that the right operand is the one converted.
    bool left;
    // False means conversion to a number.
    bool toPrimitive;
};

// Expects two different kinds. The bool test comes before the object tests, so in a bool and
// object pair the bool becomes a number first and the object is converted on the next pass. A pair
// with no rule, such as null against a real, gives nullopt and keeps the answer already set.
std::optional<MixedConversion> MixedConversionOf(RValueKind ka, RValueKind kb)
{
    const bool textOrRealA = ka == VALUE_REAL || ka == VALUE_STRING;
    const bool textOrRealB = kb == VALUE_REAL || kb == VALUE_STRING;
    if (ka == VALUE_STRING && kb == VALUE_REAL) return MixedConversion{true, false};
    if (ka == VALUE_REAL && kb == VALUE_STRING) return MixedConversion{false, false};
    if (ka == VALUE_BOOL || kb == VALUE_BOOL) return MixedConversion{ka == VALUE_BOOL, false};
    if (textOrRealA && kb == VALUE_OBJECT) return MixedConversion{false, true};
    if (ka == VALUE_OBJECT && textOrRealB) return MixedConversion{true, true};
    return std::nullopt;
}

// Loose equality of two values of different kinds, after the conversion the pair calls for.
int AbstractEqualsMixed(double* out, const RValue* a, const RValue* b)
{
    *out = IsUndefinedOrNull(a) && IsUndefinedOrNull(b) ? 1.0 : 0.0;
    // The answer set above is 1 only for null against undefined. No conversion applies to that
    // pair, so it returns at once.
    const std::optional<MixedConversion> conversion = MixedConversionOf(a->Kind(), b->Kind());
    if (!conversion) return JS_STATUS_DONE;
    OwnedValue converted;
    RValue_MakeUndefined(converted.get());
    const int status = ConvertOperand(converted.get(), conversion->left ? a : b, conversion->toPrimitive,
                                      conversion->left);
    // The output still holds 0 here, so a failed or unwound comparison reads as unequal.
    if (status != JS_STATUS_DONE) return status;
    // One conversion may not be enough, so the pair goes through the full comparison again. For
    // true == "1", true becomes 1.0, then "1" becomes 1.0, and the two reals compare equal. The
    // operands keep their sides so that a later message names the right one.
    return conversion->left ? JS_AbstractEquals(out, converted.get(), b) : JS_AbstractEquals(out, a, converted.get());
}

} // namespace

// Wider than the usual idea of white space: through the table, spacing marks, format characters
// and private-use code points count too, so SkipWhiteSpace steps over them around a number.
bool IsUnicodeWhiteSpace(uint32_t codePoint)
{
    if (codePoint == 32 || (codePoint >= 9 && codePoint <= 13) || codePoint == 0xA0 || codePoint == 0x2028) return true;
    // The low side also rejects the controls 0x80 to 0x9F, and the high side everything past the
    // end of Unicode.
    if (codePoint <= 0xA0 || codePoint >= 0x110000) return false;
    const auto* end = std::end(kWhiteSpaceRanges);
    // Finds the first range that does not end before the code point; the code point is inside only
    // if that range has also started. 0x0604 lands on 0x0600..0x0605 and matches, while 0x0606
    // lands on 0x061C, which starts later, and does not.
    const auto* range = std::lower_bound(std::begin(kWhiteSpaceRanges), end, codePoint,
                                         [](const CodePointRange& r, uint32_t cp) { return r.last < cp; });
    return range != end && range->first <= codePoint;
}

bool IsDigitInBase(uint8_t byte, int base)
{
    // A negative base must be stopped here, since as a size_t it would become huge and pass for
    // base 36.
    if (base < 1) return false;
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    static const char kUpperDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The count is capped at 36 digits, leaving out the array's terminator. In base 16 the first
    // 16 digits are searched, so 'f' and 'F' match but 'g' does not.
    const size_t count = std::min<size_t>(size_t(base), sizeof kDigits - 1);
    return byte != 0 &&
           (std::memchr(kDigits, byte, count) != nullptr || std::memchr(kUpperDigits, byte, count) != nullptr);
}

// Reads one code point and moves the cursor past it. Callers must check for the terminator first:
// a zero byte is returned as an ordinary ASCII character, and the cursor would move beyond the end
// of the text.
uint32_t UTF8_NextCodePoint(const char** cursor)
{
    const auto* p = reinterpret_cast<const unsigned char*>(*cursor);
    const unsigned char lead = *p++;
    if (lead < 0x80) {
        *cursor = reinterpret_cast<const char*>(p);
        return lead;
    }
    // The lead byte's bits 5 and 4 give the length; its low bits start the code point.
    int continuation = (lead & 0x10) ? 3 : (lead & 0x20) ? 2 : 1;
    // The mask narrows with the length: 0x1F for two bytes, 0x0F for three, 0x07 for four. For E2
    // 80 A8 the lead gives 2, the next byte makes 0x80, and the last makes 0x2028.
    uint32_t codePoint = lead & (0x3F >> continuation);
    for (; continuation > 0; --continuation, ++p) {
        // Stops on the terminator without stepping over it, so the caller's next test still finds
        // the end of the text.
        if (*p == 0) {
            codePoint = kReplacementCharacter;
            break;
        }
        codePoint = (codePoint << 6) | (*p & 0x3F);
    }
    *cursor = reinterpret_cast<const char*>(p);
    return codePoint;
}

// An exponent field of all ones marks both infinities and every NaN, so one mask covers them
// without floating-point comparisons.
bool Double_IsNonFinite(const double* value)
{
    uint64_t bits;
    std::memcpy(&bits, value, sizeof bits);
    return (bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull;
}

// The result is a real, or an int64 for some hex texts. The value is read before out is released,
// so a number may be converted in place.
int JS_ToNumber(RValue* out, const RValue* value, bool want64)
{
    switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
    case VALUE_INT32:
    case VALUE_REF:
    case VALUE_INT64: {
        const double d = NumberOf(value);
        RValue_Free(out);
        RValue_MakeReal(out, d);
        return JS_STATUS_DONE;
    }
    case VALUE_NULL:
    // Undefined counts as 0 just as null does, so in JS_AbstractRelational it is less than 1.
    case VALUE_UNDEFINED:
        RValue_Free(out);
        RValue_MakeReal(out, 0.0);
        return JS_STATUS_DONE;
    case VALUE_STRING: {
        RValue number;
        // A string value without a string behind it is passed as null and reads as 0.
        TextToNumber(&number, value->AsRefString() ? value->AsRefString()->m_text : nullptr, want64);
        RValue_Free(out);
        *out = number;
        return JS_STATUS_DONE;
    }
    case VALUE_OBJECT: {
        // An instance stands for its id as a number; its valueOf and toString are not called.
        if (value->AsObject() && value->AsObject()->m_kind == OBJECT_KIND_INSTANCE) {
            RValue_Free(out);
            RValue_MakeReal(out, double(Instance_IdOf(value->AsObject())));
            return JS_STATUS_DONE;
        }
        OwnedValue primitive;
        RValue_MakeUndefined(primitive.get());
        const int status = F_JS_ToPrimitive(primitive.get(), value, PRIMITIVE_HINT_NUMBER);
        if (status != JS_STATUS_DONE) return status;
        // This goes only one level deep, because a finished F_JS_ToPrimitive has given something
        // other than an object.
        return JS_ToNumber(out, primitive.get(), want64);
    }
    default:
        // Other kinds report success without writing to out. Callers here set their result to
        // undefined beforehand, so it still holds a defined value.
        return JS_STATUS_DONE;
    }
}

int JS_ToString(RValue* out, const RValue* value)
{
    switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF: {
        RValue text;
        // The text is built apart from out, so out may be the value being converted.
        NumberToText(&text, NumberOf(value));
        RValue_Free(out);
        *out = text;
        return JS_STATUS_DONE;
    }
    case VALUE_STRING:
        RValue_Assign(out, value);
        return JS_STATUS_DONE;
    case VALUE_OBJECT: {
        OwnedValue primitive;
        RValue_MakeUndefined(primitive.get());
        const int status = F_JS_ToPrimitive(primitive.get(), value, PRIMITIVE_HINT_STRING);
        if (status != JS_STATUS_DONE) return status;
        return JS_ToString(out, primitive.get());
    }
    default:
        break;
    }
    // Bools are named here rather than printed as 1 or 0. The text is chosen before out is
    // released, because value may be the same object as out.
    const char* text = value->Kind() == VALUE_UNDEFINED ? "undefined"
                       : value->Kind() == VALUE_NULL    ? "null"
                       : value->Kind() == VALUE_BOOL    ? (value->AsBool() ? "true" : "false")
                                                        : "[[unknown]]";
    RValue_Free(out);
    RValue_MakeString(out, text);
    return JS_STATUS_DONE;
}

// No script code runs here: an object is true without being asked for its value. A string is true
// if it has any characters, so "0" and "false" are true.
bool JS_ToBoolean(const RValue* value)
{
    switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF: {
        const double d = NumberOf(value);
        // Both zeros and NaN are false.
        return d != 0.0 && !std::isnan(d);
    }
    case VALUE_STRING:
        return *value->AsString() != '\0';
    case VALUE_UNDEFINED:
    case VALUE_NULL:
        return false;
    case VALUE_OBJECT:
        return true;
    case VALUE_BOOL:
        return value->AsBool();
    default:
        PTError("unhandled type (%d) for JS_ToBoolean", int(value->Kind()));
        // Reached if the raise above returns.
        return false;
    }
}

int F_JS_ToPrimitive(RValue* out, const RValue* value, int hint)
{
    // A primitive is copied as it is and the hint plays no part.
    if (IsPrimitiveKind(value->Kind())) {
        RValue_Assign(out, value);
        return JS_STATUS_DONE;
    }
    if (value->Kind() == VALUE_OBJECT && value->AsObject()) return ObjectToPrimitive(out, value->AsObject(), hint);
    // An object value without an object has no members to ask.
    if (value->Kind() == VALUE_OBJECT) return JS_STATUS_FAILED;
    PTError("unhandled type for F_JS_ToPrimitive (%d)", int(value->Kind()));
    return JS_STATUS_FAILED;
}

bool JS_IsCallable(const RValue* value)
{
    switch (value->Kind()) {
    // Unset is listed so that a member found nowhere counts as not callable without raising an
    // error, which ObjectToPrimitive relies on.
    case VALUE_UNSET:
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF:
    case VALUE_STRING:
    case VALUE_UNDEFINED:
    case VALUE_NULL:
    case VALUE_BOOL:
        return false;
    case VALUE_OBJECT:
        return value->AsObject() && value->AsObject()->m_kind == OBJECT_KIND_SCRIPTREF;
    default:
        PTError("unhandled type for JS_IsCallable %d", int(value->Kind()));
        return false;
    }
}

namespace {

// The integer part of a finite, non-zero number, reduced modulo 2^32 into [0, 2^32).
double ModuloTwoTo32(double d)
{
    const double twoTo32 = 4294967296.0;
    // The fraction is dropped toward zero before the reduction, so -1.5 gives -1 and then
    // 4294967295.
    double m = std::fmod(std::trunc(d), twoTo32);
    // The remainder from fmod has the sign of its first operand, so a negative one is moved up by
    // one full turn.
    if (m < 0) m += twoTo32;
    return m;
}

// Shared by both 32-bit conversions, which differ only in how the upper half of the range is read.
// The result is stored as a real with a whole value, not as an int32.
int ToInteger32(RValue* out, const RValue* value, bool isSigned)
{
    OwnedValue number;
    RValue_MakeUndefined(number.get());
    const int status = JS_ToNumber(number.get(), value, false);
    if (status != JS_STATUS_DONE) return status;
    const RValueKind kind = number.get()->Kind();
    // A large hex text arrives as an int64, so both kinds are read. Anything else, such as the
    // undefined left by a kind JS_ToNumber does not handle, counts as 0.
    double d = kind == VALUE_REAL || kind == VALUE_INT64 ? NumberOf(number.get()) : 0.0;
    // NaN and the infinities have no remainder and become 0. Negative zero is replaced by plain
    // zero here too.
    if (Double_IsNonFinite(&d) || d == 0.0) {
        d = 0.0;
    } else {
        d = ModuloTwoTo32(d);
        // The upper half wraps to negative numbers: 4294967295 becomes -1 and 2147483648 becomes
        // -2147483648, while 2147483647 stays.
        if (isSigned && d >= 2147483648.0) d -= 4294967296.0;
    }
    RValue_Free(out);
    RValue_MakeReal(out, d);
    return JS_STATUS_DONE;
}

} // namespace

int JS_ToInt32(RValue* out, const RValue* value)
{
    return ToInteger32(out, value, true);
}

int JS_ToUint32(RValue* out, const RValue* value)
{
    return ToInteger32(out, value, false);
}

bool JS_StrictEquals(const RValue* a, const RValue* b)
{
    const RValueKind ka = a->Kind();
    const RValueKind kb = b->Kind();
    // Different kinds can be equal only when both are numbers, so an int32 1 equals a real 1.0.
    // Null and undefined differ from each other here.
    if (ka != kb && !(IsNumberKind(ka) && IsNumberKind(kb))) return false;
    if (IsUndefinedOrNull(a)) return true;
    // NaN is not equal to itself, and the two zeros are equal.
    if (IsNumberKind(ka)) return NumberOf(a) == NumberOf(b);
    if (ka == VALUE_STRING) return SameText(a, b);
    // Objects are equal by identity; their contents are not looked at.
    if (ka == VALUE_OBJECT) return a->AsObject() == b->AsObject();
    return false;
}

// Stricter than JS_StrictEquals about kinds: an int32 1 and a real 1.0 are not the same value
// here.
bool JS_SameValue(const RValue* a, const RValue* b)
{
    const RValueKind kind = a->Kind();
    if (kind != b->Kind() || kind >= 16) return false;
    if (IsNumberKind(kind)) return NumberOf(a) == NumberOf(b);
    if (kind == VALUE_STRING) return SameText(a, b);
    if (IsUndefinedOrNull(a)) return true;
    if (kind == VALUE_OBJECT) return a->AsObject() == b->AsObject();
    return false;
}

// Values of one kind are compared directly. Mixed pairs go to AbstractEqualsMixed, which converts
// one side and calls back here. The output is meaningful only when the status is done.
int JS_AbstractEquals(double* out, const RValue* a, const RValue* b)
{
    if (a->Kind() != b->Kind()) return AbstractEqualsMixed(out, a, b);
    bool equal;
    switch (a->Kind()) {
    case VALUE_UNDEFINED:
    case VALUE_NULL:
        equal = true;
        break;
    case VALUE_REAL:
    case VALUE_BOOL:
        equal = a->AsReal() == b->AsReal();
        break;
    case VALUE_STRING:
        equal = SameText(a, b);
        break;
    case VALUE_OBJECT:
        equal = a->AsObject() == b->AsObject();
        break;
    default:
        // Pairs of int32s, int64s or references end here and are unequal whatever they hold, so
        // such numbers must be made reals before the call.
        equal = false;
        break;
    }
    *out = equal ? 1.0 : 0.0;
    return JS_STATUS_DONE;
}

// Answers whether a is less than b: 1 or 0, or undefined when either side is NaN. The order of the
// conversions is the caller's choice because they can run script code with side effects; it does
// not change which operand is compared with which.
int JS_AbstractRelational(RValue* out, const RValue* a, const RValue* b, bool leftFirst)
{
    OwnedValue pa;
    OwnedValue pb;
    RValue_MakeUndefined(pa.get());
    RValue_MakeUndefined(pb.get());
    auto convertLeft = [&] {
        const int status = F_JS_ToPrimitive(pa.get(), a, PRIMITIVE_HINT_NUMBER);
        if (status == JS_STATUS_FAILED)
            Error_RaiseMessage("Comparison failed to convert left argument to primitive value.");
        return status;
    };
    auto convertRight = [&] { return F_JS_ToPrimitive(pb.get(), b, PRIMITIVE_HINT_NUMBER); };
    const int first = leftFirst ? convertLeft() : convertRight();
    // If the first conversion does not finish, the second operand's methods are not called.
    if (first != JS_STATUS_DONE) return first;
    const int second = leftFirst ? convertRight() : convertLeft();
    if (second != JS_STATUS_DONE) return second;

    bool less;
    // Text order applies only when both sides are strings: "10" is less than "9" because '1' comes
    // before '9', yet "10" against the number 9 compares 10 with 9 and is not less.
    if (pa.get()->Kind() == VALUE_STRING && pb.get()->Kind() == VALUE_STRING) {
        less = TextLess(pa.get()->AsString(), pb.get()->AsString());
    } else {
        OwnedValue na;
        OwnedValue nb;
        RValue_MakeUndefined(na.get());
        RValue_MakeUndefined(nb.get());
        // Both operands are primitives by now, so these conversions call no script methods and
        // their order cannot be noticed.
        int status = JS_ToNumber(na.get(), pa.get(), false);
        if (status == JS_STATUS_DONE) status = JS_ToNumber(nb.get(), pb.get(), false);
        if (status != JS_STATUS_DONE) return status;
        const double x = NumberOf(na.get());
        const double y = NumberOf(nb.get());
        // Undefined keeps "cannot be ordered" apart from "not less", so a caller that negates or
        // swaps the comparison can still give false for NaN.
        if (std::isnan(x) || std::isnan(y)) {
            RValue_Free(out);
            RValue_MakeUndefined(out);
            return JS_STATUS_DONE;
        }
        const double inf = std::numeric_limits<double>::infinity();
        // Equality comes first so that two infinities of the same sign are not less than each
        // other. With NaN already gone, the tests on infinity agree with what x < y would give.
        if (x == y)
            less = false;
        else if (x == inf)
            less = false;
        else if (y == inf)
            less = true;
        else if (y == -inf)
            less = false;
        else if (x == -inf)
            less = true;
        else
            less = x < y;
    }
    RValue_Free(out);
    RValue_MakeReal(out, less ? 1.0 : 0.0);
    return JS_STATUS_DONE;
}
