/*
 * Lets scripts bind a function of a native library and call it by number. external_define checks
 * the signature and registers it with the DLL layer, external_call passes its remaining arguments
 * on under the id received, and external_free releases a library by name, not by id.
 */
#include "runner/builtins/ExternalCallBuiltins.h"

#include "asset/Dll.h"
#include "core/ArgumentGetters.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"

namespace {

constexpr int kDefineFixedArguments = 5;
// Also the size of the isString array, so the count has to be tested against it before the loop
// fills that array.
constexpr int32_t kMaxDllArguments = 16;
// Text arguments travel in the shapes of up to four arguments only.
constexpr int32_t kMaxArgumentsWithText = 4;
constexpr int32_t kTypeString = 1;

// external_define(library, function, call type, result type, count, argument types...): the
// function's id; every check raises before anything is loaded.
TWL_BUILTIN(F_ExternalDefine)
{
    // Set first, so every early return below leaves the script with -1, an id that external_call
    // turns away.
    RValue_MakeReal(result, -1);
    if (argc < kDefineFixedArguments) return PTError("Wrong number of arguments to external_define()");
    const char* library = PTGetString(args, 0);
    const char* function = PTGetString(args, 1);
    const int32_t callType = PTGetInt32(args, 2);
    const int32_t resultType = PTGetInt32(args, 3);
    const int32_t count = PTGetInt32(args, 4);
    // This also rules out a negative count, as argc is at least 5 here. With 7 arguments the count
    // must be 2.
    if (count != argc - kDefineFixedArguments) return PTError("Wrong number of arguments to external_define()");
    if (count > kMaxDllArguments) return PTError("DLL functions can have at most 16 arguments");
    int32_t isString[kMaxDllArguments] = {};
    for (int32_t i = 0; i < count; ++i) {
        const int32_t type = PTGetInt32(args, kDefineFixedArguments + i);
        // Above four arguments any type other than 0 is refused, not just text: four arguments may
        // include type 1, but a fifth makes the same list an error.
        if (count > kMaxArgumentsWithText && type != 0)
            return PTError("DLL functions with more than 4 arguments cannot have string arguments");
        // With up to four arguments, a type that is neither 0 nor 1 is accepted and treated as not
        // text.
        isString[i] = type == kTypeString ? 1 : 0;
    }
    const int32_t id = DLL_Define(library, function, callType, count, isString, resultType == kTypeString);
    if (id == -1) return PTError("Error defining an external function.");
    RValue_MakeReal(result, id);
}

// external_call(id, arguments...): -1 for an id below 0, without calling anything.
TWL_BUILTIN(F_ExternalCall)
{
    // A call without arguments takes the same path as a negative id, so args is never read when it
    // is empty.
    const int32_t id = argc > 0 ? PTGetInt32(args, 0) : -1;
    if (id < 0) return RValue_MakeReal(result, -1);
    // The id is dropped from the front: for external_call(id, a, b), argc is 3 and the function
    // receives 2 arguments starting at a.
    DLL_Call(self, other, id, argc - 1, args + 1, result);
}

TWL_BUILTIN(F_ExternalFree)
{
    const char* library = PTGetString(args, 0);
    if (library != nullptr) DLL_Free(library);
}

// The two rows with -1 take a varying number of arguments, so their functions test argc
// themselves.
const BuiltinFunctionRow kExternalCallFunctions[] = {
    {"external_define", F_ExternalDefine, -1, 0},
    {"external_call", F_ExternalCall, -1, 0},
    {"external_free", F_ExternalFree, 1, 0},
};

} // namespace

void RegisterExternalCallFunctions()
{
    Function_AddTable(kExternalCallFunctions);
}
