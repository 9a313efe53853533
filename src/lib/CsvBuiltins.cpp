/*
 * Provides the script function load_csv, which requires a string argument and returns whatever
 * LoadCSV gives as a real.
 */
#include "lib/CsvBuiltins.h"

#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "lib/LoadCSV.h"

namespace {

TWL_BUILTIN(F_LoadCsv)
{
    if (args[0].Kind() != VALUE_STRING) {
        Error_RaiseMessage("load_csv - parameter should be a filename");
        RValue_MakeReal(result, -1); // as for a file that does not load
        return;
    }
    const char* name = args[0].AsString();
    // A null text pointer becomes an empty name, so LoadCSV gets a valid C string.
    RValue_MakeReal(result, LoadCSV(name != nullptr ? name : ""));
}

const BuiltinFunctionRow kCsvFunctions[] = {
    {"load_csv", F_LoadCsv, 1, 0},
};

} // namespace

void RegisterCsvFunctions()
{
    Function_AddTable(kCsvFunctions);
}
