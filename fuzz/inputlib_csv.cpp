// Fuzz target: the input library's CSV reader (__input_csv_to_array), which reads the controller
// type table and the blacklist from the game's included files, on the fuzz game's world
// (FuzzRunner.cpp) with the input library linked. No text may raise; the result is an array of
// rows, each an array of at least one text.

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

void RequireAt(bool holds, int line)
{
    if (holds) return;
    std::fprintf(stderr, "%s:%d: the reader's result broke its rule\n", __FILE__, line);
    std::abort();
}
#define Require(holds) RequireAt(holds, __LINE__)

void ReadOne(const std::string& text)
{
    const Value csv = String(text.c_str());
    const Value rows = Call(twl_Script___input_csv_to_array, nullptr, nullptr, csv, ","_s, "\""_s);
    Require(bool(Call(f_is_array, nullptr, nullptr, rows)));
    const int32_t rowCount = Call(f_array_length, nullptr, nullptr, rows).ToInt32();
    for (int32_t y = 0; y < rowCount; ++y) {
        const Value row = rows.At(y);
        Require(bool(Call(f_is_array, nullptr, nullptr, row)));
        const int32_t cellCount = Call(f_array_length, nullptr, nullptr, row).ToInt32();
        Require(cellCount > 0);
        for (int32_t x = 0; x < cellCount; ++x) {
            Require(bool(Call(f_is_string, nullptr, nullptr, row.At(x))));
        }
    }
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
    // The included file is read as text up to its first zero byte.
    const std::string text(reinterpret_cast<const char*>(input), size);
    try {
        ReadOne(std::string(text.c_str()));
    } catch (const PTTWLException&) {
        std::abort(); // a table from the game's files must never stop the library's start-up
    }
    DS_FreeAll();
    Fuzz_Collect();
    return 0;
}
