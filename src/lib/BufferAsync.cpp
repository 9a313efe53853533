#include "lib/BufferAsync.h"

#include <cstring>

#include "core/ArgumentGetters.h"
#include "core/CompiledServices.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "lib/BufferTable.h"

namespace {

// Requests need the asynchronous request list of the networking layer, which is not built.
void RefuseRequest(RValue* result, int argc, RValue* args)
{
    RValue_MakeReal(result, -1.0);
    int32_t index = argc > 0 ? PTGetInt32(args, 0) : -1;
    if (!GetIBuffer(index)) {
        PTError("Illegal Buffer Index %d", index);
        return;
    }
    DebugConsole_Printf("%s: asynchronous buffer requests are not available\n", Function_CurrentName());
}

} // namespace

TWL_BUILTIN(F_BufferSaveAsync)
{
    RefuseRequest(result, argc, args);
}

TWL_BUILTIN(F_BufferLoadAsync)
{
    RefuseRequest(result, argc, args);
}

TWL_BUILTIN(F_BufferAsyncGroupBegin)
{
    DebugConsole_Printf("buffer_async_group_begin: asynchronous buffer requests are not available\n");
}

TWL_BUILTIN(F_BufferAsyncGroupEnd)
{
    RValue_MakeReal(result, -1.0);
    DebugConsole_Printf("buffer_async_group_end: asynchronous buffer requests are not available\n");
}

TWL_BUILTIN(F_BufferAsyncGroupOption)
{
    static const char* const kAnswered[] = {"subtitle", "slottitle", "showdialog"};
    static const char* const kStored[] = {"savepadindex",     "saveslotsize",       "vita_outofspace_msg",
                                          "accountindex",     "ps_create_backup",   "ps5_nospace_dialog",
                                          "ps5_retrysavewhennospace", "temprloc"};
    RValue_MakeReal(result, 0.0);
    if (argc < 1 || args[0].Kind() != VALUE_STRING) return;
    const char* name = PTGetString(args, 0);
    for (const char* option : kAnswered)
        if (std::strcmp(name, option) == 0) {
            result->SetReal(1.0);
            return;
        }
    for (const char* option : kStored)
        if (std::strcmp(name, option) == 0) return;
    DebugConsole_Printf("unknown option %s passed to F_BUFFER_Async_Group_Option\n", name);
}
