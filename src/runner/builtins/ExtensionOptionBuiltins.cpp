/*
 * Answers scripts' questions about extension packages and their options. Every built-in goes
 * through Package, which checks the argument count and turns the name in the first argument into a
 * package index; a non-negative index then goes to the asset layer, which fills in the answer.
 */
#include "runner/builtins/ExtensionOptionBuiltins.h"

#include "asset/Extension.h"
#include "core/ArgumentGetters.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"

namespace {

// The argument count is checked before anything is read; the package of that name, or -1.
int32_t Package(const char* builtin, int argc, RValue* args, int wanted)
{
    // The message has words for one and two only, so wanted must be 1 or 2; 2 gives "requires two
    // arguments".
    if (argc != wanted) {
        PTError("%s() - requires %s argument%s to be passed in", builtin, wanted == 1 ? "one" : "two",
                wanted == 1 ? "" : "s");
        // The same -1 as for an unknown name, so callers handle both with one test.
        return -1;
    }
    return Extension_FindPackage(PTGetString(args, 0));
}

// An unknown name is an ordinary answer here: 0.0, with no error raised.
TWL_BUILTIN(F_ExtensionExists)
{
    RValue_MakeReal(result, Package("extension_exists", argc, args, 1) >= 0 ? 1.0 : 0.0);
}

// For an unknown package the result is left as the caller set it; the three functions below do the
// same.
TWL_BUILTIN(F_ExtensionGetOptions)
{
    const int32_t package = Package("extension_get_options", argc, args, 1);
    if (package >= 0) Extension_GetOptions(package, result);
}

TWL_BUILTIN(F_ExtensionGetOptionCount)
{
    const int32_t package = Package("extension_get_option_count", argc, args, 1);
    if (package >= 0) RValue_MakeInt64(result, Extension_GetOptionCount(package));
}

TWL_BUILTIN(F_ExtensionGetOptionNames)
{
    const int32_t package = Package("extension_get_option_names", argc, args, 1);
    if (package >= 0) Extension_GetOptionNames(package, result);
}

// The option name is read only once the package is found, by which time the count check has shown
// that a second argument exists.
TWL_BUILTIN(F_ExtensionGetOptionValue)
{
    const int32_t package = Package("extension_get_option_value", argc, args, 2);
    if (package >= 0) Extension_GetOptionValue(package, PTGetString(args, 1), result);
}

// The counts here match those given to Package; change both together.
const BuiltinFunctionRow kExtensionOptionFunctions[] = {
    {"extension_exists", F_ExtensionExists, 1, 0},
    {"extension_get_options", F_ExtensionGetOptions, 1, 0},
    {"extension_get_option_count", F_ExtensionGetOptionCount, 1, 0},
    {"extension_get_option_names", F_ExtensionGetOptionNames, 1, 0},
    {"extension_get_option_value", F_ExtensionGetOptionValue, 2, 0},
};

} // namespace

void RegisterExtensionOptionFunctions()
{
    Function_AddTable(kExtensionOptionFunctions);
}
