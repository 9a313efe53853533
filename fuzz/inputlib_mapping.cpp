// Fuzz target: the input library's gamepad mapping builder on a definition from outside (a row
// of the SDL2 database after its GUID and name: the input's comma-separated cells), for a gamepad
// of the fuzz game's world (FuzzRunner.cpp) on a platform the first byte picks. No definition may
// raise; afterwards every entry has a mapping type of 0 to 5, and one ready, focused tick of each
// leaves its value within [-1, 1] and its held state 1 or 0.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzRunner.h"
#include "FuzzSupport.h"
#include "core/Error.h"
#include "inputlib/gamepads/InputGamepadsInternal.h"
#include "lib/DsTable.h"
#include "script/Kit.h"

using namespace twl;
using namespace inputlib;

namespace {

TWL_NAME(fuzz_inputlib_mapping_pad);

// The platforms that parse a definition.
constexpr double kPlatforms[] = {kOsWindows, kOsMacOs, kOsAndroid, kOsLinux};

void RequireAt(bool holds, int line)
{
    if (holds) return;
    std::fprintf(stderr, "%s:%d: the builder's result broke its rule\n", __FILE__, line);
    std::abort();
}
#define Require(holds) RequireAt(holds, __LINE__)

Value Definition(const std::string& cells)
{
    Value definition = Array("03000000aaaa0000bbbb000001000000"_s, "Fuzz Pad"_s);
    size_t start = 0;
    while (start <= cells.size()) {
        size_t end = cells.find(',', start);
        if (end == std::string::npos) end = cells.size();
        Call(f_array_push, nullptr, nullptr, definition, String(cells.substr(start, end - start).c_str()));
        start = end + 1;
    }
    return definition;
}

void CheckEntries(const Value& pad)
{
    const Value entries = Get(pad, n_mapping_array);
    const int32_t count = Call(f_array_length, nullptr, nullptr, entries).ToInt32();
    for (int32_t i = 0; i < count; ++i) {
        const Value entry = entries.At(i);
        const Value type = Get(entry, n_type);
        Require(type.IsReal() && type.ToReal() >= 0 && type.ToReal() <= 5);
        CallMember(entry, n_tick, nullptr, Real(4), Bool(true));
        const double value = Get(entry, n_value).ToReal();
        Require(value >= -1 && value <= 1);
        Require(Get(entry, n_held) == Real(1) || Get(entry, n_held) == Real(0));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzRunner_Start();
    Call(twl_Script___input_initialize, nullptr, nullptr);
    SetGlobal(n_fuzz_inputlib_mapping_pad, New(twl_Script___input_class_gamepad, nullptr, nullptr, Real(4)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size < 1 || size > (1 << 16)) return 0;
    InputConfig_OverrideOsType(kPlatforms[input[0] % std::size(kPlatforms)]);
    const std::string cells(reinterpret_cast<const char*>(input + 1), size - 1);
    if (cells.find('\0') != std::string::npos) return 0;
    const Value pad = GetGlobal(n_fuzz_inputlib_mapping_pad);
    Set(pad, n_custom_mapping, Bool(false));
    Set(pad, n_blacklisted, Bool(false));
    Set(pad, n_xinput, Bool(false));
    Set(pad, n_mapping_tw_to_raw, Struct({}));
    Set(pad, n_mapping_raw_to_tw, Struct({}));
    Set(pad, n_mapping_array, Array());
    Set(pad, n_sdl2_definition, Definition(cells));
    SetGlobal(n___input_window_focus, Bool(true));
    try {
        CallMethod(Method(twl_Script___input_gamepad_set_mapping, pad), nullptr, nullptr);
        CheckEntries(pad);
    } catch (const PTTWLException& error) {
        // A definition from outside must never stop a gamepad's discovery.
        std::fprintf(stderr, "raised: %s\n", Value::CopyOf(&error.GetValue()).ToText().c_str());
        std::abort();
    }
    DS_FreeAll();
    Fuzz_Collect();
    return 0;
}
