// Fuzz target: the input library's SDL2 mapping loader on mapping text from outside (the included
// "sdl2.txt" and SDL_GAMECONTROLLERCONFIG), on the fuzz game's world (FuzzRunner.cpp) with the
// input library linked, into a database emptied before each input. No text may raise; afterwards
// every row of the three indexes is an array of texts whose first cell is the GUID it is filed
// under in by_guid, and no index holds a name the runtime refuses to write.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzRunner.h"
#include "FuzzSupport.h"
#include "core/Error.h"
#include "inputlib/databases/InputDatabasesInternal.h"
#include "lib/DsTable.h"
#include "script/Kit.h"

using namespace twl;
using namespace inputlib;

namespace {

const Function f_variable_struct_get_names("variable_struct_get_names");

void RequireAt(bool holds, int line)
{
    if (holds) return;
    std::fprintf(stderr, "%s:%d: the reader's result broke its rule\n", __FILE__, line);
    std::abort();
}
#define Require(holds) RequireAt(holds, __LINE__)

bool IsRowOfTexts(const Value& row)
{
    if (!Call(f_is_array, nullptr, nullptr, row)) return false;
    const int32_t count = Call(f_array_length, nullptr, nullptr, row).ToInt32();
    if (count < 1) return false;
    for (int32_t i = 0; i < count; ++i)
        if (!Call(f_is_string, nullptr, nullptr, row.At(i))) return false;
    return true;
}

// Each member of an index, by name, handed to check; no name begins with "@@".
template <class Check>
void ForEachMember(const Value& index, Check&& check)
{
    const Value names = Call(f_variable_struct_get_names, nullptr, nullptr, index);
    const int32_t count = Call(f_array_length, nullptr, nullptr, names).ToInt32();
    for (int32_t i = 0; i < count; ++i) {
        const Value name = names.At(i);
        Require(name.ToText().rfind("@@", 0) != 0);
        check(name, Call(f_variable_struct_get, nullptr, nullptr, index, name));
    }
}

void CheckDatabase()
{
    const Value database = GetGlobal(n___input_sdl2_database);
    ForEachMember(Get(database, n_by_guid), [](const Value& guid, const Value& row) {
        Require(IsRowOfTexts(row));
        Require(row.At(0) == guid);
    });
    for (const Name* index : {&n_by_vendor_product, &n_by_description})
        ForEachMember(Get(database, *index), [](const Value&, const Value& rows) {
            Require(bool(Call(f_is_array, nullptr, nullptr, rows)));
            const int32_t count = Call(f_array_length, nullptr, nullptr, rows).ToInt32();
            Require(count > 0);
            for (int32_t i = 0; i < count; ++i) Require(IsRowOfTexts(rows.At(i)));
        });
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
    if (size > (1 << 20)) return 0;
    const std::string text(reinterpret_cast<const char*>(input), size);
    SetGlobal(n___input_sdl2_database,
              Struct({{n_by_guid, Struct({})}, {n_by_vendor_product, Struct({})}, {n_by_description, Struct({})}}));
    try {
        Require(Call(twl_Script___input_load_sdl2_from_string, nullptr, nullptr, String(text.c_str())) == Bool(true));
        CheckDatabase();
    } catch (const PTTWLException&) {
        std::abort(); // mapping text from outside must never stop the library's start-up
    }
    DS_FreeAll();
    Fuzz_Collect();
    return 0;
}
