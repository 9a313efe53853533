// Fuzz target: a binding's import of an export record read from JSON text, as the settings import
// takes a player's bindings, on the fuzz game's world (FuzzRunner.cpp) with the input library
// linked. The text goes through json_parse into __import of a binding that holds every member; an
// import the binding refuses must leave its export as it was, and one it takes must leave a
// binding whose members the player's source step can read every tick: its text, its source, its
// export, the truth of its axis direction and its thresholds as numbers. The same text is then a
// player's settings record for input_player_import: a text the import refuses must leave the
// player's export as it was, and one it takes must leave a record that exports and imports again.
// Last, the text is a settings document for input_system_verify and a profile record for
// input_profile_verify: neither may change the exported settings, whatever it answers.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzRunner.h"
#include "FuzzSupport.h"
#include "core/Error.h"
#include "inputlib/InputInternal.h"
#include "lib/DsTable.h"
#include "script/Kit.h"

using namespace twl;
using namespace inputlib;

namespace {

const Function f_json_parse("json_parse");
const Function f_json_stringify("json_stringify");
const Name n_fuzz_binding("fuzz_binding");

// A binding with every member set, kept in a global so the collector sees it.
Value FullBinding()
{
    const Value binding = Call(twl_Script_input_binding_gamepad_axis, nullptr, nullptr, Real(32786), Bool(true));
    CallMember(binding, n___threshold_set, nullptr, Real(0.25), Real(0.9));
    Set(binding, n___gamepad_description, "Fuzz Pad"_s);
    Set(binding, n___gamepad_index, Real(2));
    SetGlobal(n_fuzz_binding, binding);
    return binding;
}

Value ExportText(const Value& binding)
{
    return Call(f_json_stringify, nullptr, nullptr, CallMember(binding, n___export, nullptr));
}

// What the source step and the reports read of a binding each tick; a raise here means the import
// took a record it should have refused.
void ReadAsTheSourceStepDoes(const Value& binding)
{
    (void)Call(f_string_upper, nullptr, nullptr, CallMember(binding, n_toString, nullptr));
    (void)CallMember(binding, n___get_source_type, nullptr);
    (void)ExportText(binding);
    (void)bool(Get(binding, n_axis_negative));
    for (const Name* bound : {&n___threshold_min, &n___threshold_max}) {
        const Value threshold = Get(binding, *bound);
        if (!threshold.IsUndefined()) (void)(threshold * Real(1));
    }
}

void ImportOne(const Value& text)
{
    Value data;
    try {
        data = Call(f_json_parse, nullptr, nullptr, text);
    } catch (const PTTWLException&) {
        return; // not JSON: the settings import refuses the text before any binding sees it
    }
    const Value binding = FullBinding();
    const std::string before = ExportText(binding).ToText();
    try {
        CallMember(binding, n___import, nullptr, data);
    } catch (const PTTWLException&) {
        if (ExportText(binding).ToText() != before) std::abort(); // a refusal changed the binding
        return;
    }
    try {
        ReadAsTheSourceStepDoes(binding);
    } catch (const PTTWLException&) {
        std::abort();
    }
}

// A player's settings record from outside, on player 1: refused whole, or taken and read back.
void ImportPlayer(const Value& text)
{
    const Value index = Real(1);
    Call(twl_Script_input_player_reset, nullptr, nullptr, index); // what earlier records added goes
    const auto exported = [&] {
        return Call(twl_Script_input_player_export, nullptr, nullptr, index, Bool(true), Bool(true)).ToText();
    };
    const std::string before = exported();
    try {
        Call(twl_Script_input_player_import, nullptr, nullptr, text, index);
    } catch (const PTTWLException&) {
        if (exported() != before) std::abort(); // a refused record changed the player
        return;
    }
    try {
        Call(twl_Script_input_player_import, nullptr, nullptr,
             Call(twl_Script_input_player_export, nullptr, nullptr, index), index);
        (void)exported();
    } catch (const PTTWLException&) {
        std::abort(); // an imported record that does not export and import again
    }
}

// Verification of a document and of a profile from outside: the settings exported before and after
// are the same text.
void VerifyBoth(const Value& text)
{
    const auto exported = [] {
        return Call(twl_Script_input_system_export, nullptr, nullptr, Bool(true), Bool(true)).ToText();
    };
    const std::string before = exported();
    try {
        (void)Call(twl_Script_input_system_verify, nullptr, nullptr, text);
        (void)Call(twl_Script_input_profile_verify, nullptr, nullptr, text, "gamepad"_s, Real(1));
    } catch (const PTTWLException&) {
        std::abort(); // the verify functions catch what the check raises
    }
    if (exported() != before) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzRunner_Start();
    Call(twl_Script___input_initialize, nullptr, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size > (1 << 16)) return 0;
    const std::string text(reinterpret_cast<const char*>(input), size);
    ImportOne(String(text.c_str()));
    ImportPlayer(String(text.c_str()));
    VerifyBoth(String(text.c_str()));
    DS_FreeAll();
    Fuzz_Collect();
    return 0;
}
