/*
 * Copies 16-bit units up to the terminator, so U+0141 becomes 'A'.
 */
#include "core/TextEncoding.h"

std::string WideToNarrow(const char16_t* text)
{
    std::string narrow;
    if (text == nullptr) return narrow;
    for (; *text != u'\0'; ++text) narrow.push_back(char(*text & 0xFF));
    return narrow;
}
