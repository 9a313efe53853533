/*
 * Reads numbers and bools from text in two layers. The String_ parsers return success and leave
 * the result untouched on failure; the VM_ wrappers start from zero, turn that success into the
 * failed flag and raise on request. The 32-bit parser goes through the 64-bit one, and the bool
 * parser tries a number before the words.
 */
#include "core/TextParse.h"

#include <cstdlib>
#include <strings.h>

#include "core/Error.h"

bool String_ToReal(const char* text, double* result)
{
    if (text == nullptr) return false;
    char* end = nullptr;
    double d = std::strtod(text, &end);
    if (end == text) return false;
    *result = d;
    return true;
}

bool String_ToInt32(const char* text, int32_t* result)
{
    int64_t wide = 0;
    // Parsing wide first lets "3000000000" clamp to 2147483647 instead of wrapping.
    if (!String_ToInt64(text, &wide)) return false;
    *result = wide > INT32_MAX ? INT32_MAX : wide < INT32_MIN ? INT32_MIN : int32_t(wide);
    return true;
}

bool String_ToInt64(const char* text, int64_t* result)
{
    if (text == nullptr) return false;
    char* end = nullptr;
    // Base 10 reads "0x10" as 0; a value beyond 64 bits saturates and still succeeds.
    long long n = std::strtoll(text, &end, 10);
    if (end == text) return false;
    *result = n;
    return true;
}

bool String_ToBool(const char* text, bool* result)
{
    double d = 0.0;
    // A number is tried first: "0.5" gives false, "0.6" true and "nan" false.
    if (String_ToReal(text, &d)) {
        *result = d > 0.5;
        return true;
    }
    // Null also fails the number parse, and strcasecmp must not receive it.
    if (text == nullptr) return false;
    if (strcasecmp(text, "true") == 0) {
        *result = true;
        return true;
    }
    if (strcasecmp(text, "false") == 0) {
        *result = false;
        return true;
    }
    return false;
}

namespace {

// A null text is reported as the empty text rather than handed to printf.
void RaiseUnconvertible(const char* text, const char* target)
{
    PTError("unable to convert string \"%s\" to %s", text ? text : "", target);
}

} // namespace

double VM_ParseReal(const char* text, bool raise, bool* failed)
{
    double d = 0.0;
    *failed = !String_ToReal(text, &d);
    if (*failed && raise) RaiseUnconvertible(text, "float");
    return d;
}

int64_t VM_ParseInt64(const char* text, bool raise, bool* failed)
{
    int64_t n = 0;
    *failed = !String_ToInt64(text, &n);
    if (*failed && raise) RaiseUnconvertible(text, "int64");
    return n;
}

bool VM_ParseBool(const char* text, bool raise, bool* failed)
{
    bool b = false;
    *failed = !String_ToBool(text, &b);
    if (*failed && raise) RaiseUnconvertible(text, "bool");
    return b;
}
