/*
 * Parses with strtod_l under a C numeric locale made on first use and kept, leaving the process
 * locale untouched.
 */
#include "lib/CNumber.h"

#include <clocale>
#include <cstdlib>

double CNumber_Parse(const char* text, const char** end)
{
    static const locale_t s_c = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    char* stop = nullptr;
    const double value = strtod_l(text, &stop, s_c);
    if (end != nullptr) *end = stop;
    return stop == text ? 0.0 : value;
}
