/*
 * Sends a value's text whole to the debugger's queue, then to the debug console, in pieces when it
 * is long.
 */
#include "script/DebugMessage.h"

#include <string>

#include "core/Console.h"
#include "core/DebuggerHooks.h"
#include "core/ValueText.h"

namespace {

constexpr size_t kWholeLine = 1024;
constexpr size_t kPiece = 1023;

} // namespace

void ShowDebugMessage_Fast(const RValue* value)
{
    std::string text;
    // A value whose kind word is exactly a string's speaks for itself.
    if (value->kind == uint32_t(VALUE_STRING)) {
        text = value->AsString();
    } else {
        text = ValueText_Get(value);
    }
    Debugger_QueueOutput(kDebuggerOutputText, "%s", text.c_str());
    if (text.size() <= kWholeLine) {
        g_DebugConsole->Output("%s\n", text.c_str());
        return;
    }
    // Less one, so that the last piece is never empty: 2,046 bytes give one piece in the loop and
    // 1,023 bytes with the line feed.
    const size_t pieces = (text.size() - 1) / kPiece;
    for (size_t i = 0; i < pieces; ++i) g_DebugConsole->Output("%s", text.substr(i * kPiece, kPiece).c_str());
    g_DebugConsole->Output("%s\n", text.substr(pieces * kPiece).c_str());
}
