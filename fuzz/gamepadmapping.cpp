// Fuzz target: gamepad mapping text, as one mapping string and as a block of lines. Any text is
// parsed without fault, and a mapping that parses writes a text form that parses to the same
// text form again, as long as its hats have one-digit numbers (the form "h0.4" has room for no
// more: the mask is read from the third character after the letter).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "input/GamepadMapping.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_QuietConsoles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(input), size);
    Gamepad_ParseMappingText(text.data(), text.size());
    Gamepad_ClearMappings();
    // One mapping string ends at its first zero byte, as a script's string would.
    const std::unique_ptr<GamepadMapping> mapping = Gamepad_ParseMapping(text.c_str());
    if (mapping == nullptr) return 0;
    for (const GamepadElement& element : mapping->elements)
        if (element.kind == GamepadElementKind::Hat && element.index > 9) return 0;
    const std::string form = mapping->ToString();
    const std::unique_ptr<GamepadMapping> again = Gamepad_ParseMapping(form.c_str());
    if (again == nullptr || again->ToString() != form) std::abort();
    return 0;
}
