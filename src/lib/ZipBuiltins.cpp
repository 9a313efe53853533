#include "lib/ZipBuiltins.h"

#include "core/ArgumentGetters.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "lib/ZipUnzip.h"

namespace {

// zip_unzip(archive, destination): the number of entries in the archive, 0 when it cannot be
// opened.
TWL_BUILTIN(F_ZipUnzip)
{
    const char* archive = PTGetString(args, 0);
    const char* destination = PTGetString(args, 1);
    RValue_MakeReal(result, ZipUnzip_InSaveArea(archive, destination));
}

const BuiltinFunctionRow kZipFunctions[] = {
    {"zip_unzip", F_ZipUnzip, 2, 0},
};

} // namespace

void RegisterZipFunctions()
{
    Function_AddTable(kZipFunctions);
}
