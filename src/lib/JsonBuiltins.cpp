#include "lib/JsonBuiltins.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "core/ArgumentGetters.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "lib/DsMap.h"
#include "lib/DsTable.h"
#include "lib/JsonObject.h"
#include "lib/JsonTokener.h"
#include "lib/JsonValues.h"
#include "platform/Mutex.h"

namespace {

struct TreePut {
    void operator()(json_object* tree) const { json_object_put(tree); }
};
using JsonTree = std::unique_ptr<json_object, TreePut>;

// The built-in's one argument; a call through a method value may pass none.
const RValue* OnlyArgument(int argc, const RValue* args)
{
    static RValue s_undefined = {{0}, 0, VALUE_UNDEFINED};
    return argc >= 1 ? args : &s_undefined;
}

bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The text as a member "default" of an object text: an array as it stands, anything else as the
// inside of a string (nothing escaped, so quotes in it are read as JSON).
std::string WrapAsDefault(const std::string& text, bool asString)
{
    return asString ? "{ \"default\" : \"" + text + "\" }" : "{ \"default\" : " + text + " }";
}

// The object text json_decode parses: objects as they stand, arrays and anything else wrapped.
std::string ShapeDecodeText(const char* text)
{
    std::string shaped(text);
    if (shaped.size() >= 3 && shaped.compare(0, 3, "\xEF\xBB\xBF") == 0) shaped.erase(0, 3);
    const size_t first = std::find_if_not(shaped.begin(), shaped.end(), IsSpace) - shaped.begin();
    const size_t last = shaped.size() -
                        size_t(std::find_if_not(shaped.rbegin(), shaped.rend(), IsSpace) - shaped.rbegin());
    const char firstByte = first < shaped.size() ? shaped[first] : 0;
    const char lastByte = last > 0 && last > first ? shaped[last - 1] : 0;
    if (firstByte == '{' && lastByte == '}') return shaped;
    if (firstByte == '[' && lastByte == ']') return WrapAsDefault(shaped, false);
    return WrapAsDefault(shaped, true);
}

TWL_BUILTIN(F_JsonEncode)
{
    const int32_t index = PTGetInt32(OnlyArgument(argc, args), 0);
    RValue_MakeString(result, nullptr); // a string with no text reads as the empty string
    MutexGuard lock(DsMutex_Get());
    CDS_Map* map = GetDsMapByIndex(index);
    if (!map) return;
    JsonTree tree(DsMapToJson(map));
    if (const char* text = json_object_to_json_string(tree.get())) RValue_SetString(result, text);
}

TWL_BUILTIN(F_JsonDecode)
{
    const RValue* argument = OnlyArgument(argc, args);
    RValue_MakeReal(result, -1.0);
    std::string text;
    if (argument->Kind() == VALUE_STRING) {
        const char* own = Convert_StringText(argument);
        if (!own) return;
        text = own;
    } else {
        // "%.2f" of the number, without the locale's decimal separator.
        const double number = PTGetReal(argument, 0);
        char digits[400];
        const char* end = std::to_chars(digits, digits + sizeof digits, number, std::chars_format::fixed, 2).ptr;
        text = WrapAsDefault(std::string(digits, size_t(end - digits)), true);
    }
    std::string shaped = ShapeDecodeText(text.c_str());
    JsonTree tree(json_tokener_parse(shaped.c_str()));
    if (!json_object_is_type(tree.get(), json_type_object)) {
        shaped = WrapAsDefault(shaped, true);
        tree.reset(json_tokener_parse(shaped.c_str()));
    }
    if (!json_object_is_type(tree.get(), json_type_object)) return;
    result->SetReal(JsonObjectToDsMap(tree.get()));
}

TWL_BUILTIN(F_JsonStringify)
{
    if (argc < 1) {
        Error_RaiseMessage("json_stringify expects a parameter");
        return;
    }
    JsonValues_Stringify(args, result);
}

TWL_BUILTIN(F_JsonParse)
{
    const RValue* argument = OnlyArgument(argc, args);
    if (argument->Kind() != VALUE_STRING) {
        Error_RaiseMessage("json_parse : expects a string argument");
        return;
    }
    const char* text = Convert_StringText(argument);
    if (!text) return;
    if (!JsonValues_Parse(text, result)) Error_RaiseMessage("JSON parse error");
}

// Built-in ids follow this order; scripts can observe them.
const BuiltinFunctionRow kJsonFunctions[] = {
    {"json_encode", F_JsonEncode, 1, 0},
    {"json_decode", F_JsonDecode, 1, 0},
    {"json_stringify", F_JsonStringify, 1, 0},
    {"json_parse", F_JsonParse, 1, 0},
};
static_assert(std::size(kJsonFunctions) == 4);

} // namespace

void RegisterJsonFunctions()
{
    Function_AddTable(kJsonFunctions);
}
