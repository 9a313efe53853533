// Fuzz target: the JSON parser over any bytes, and the serialiser over what it accepts. A tree
// whose text is plain ASCII must read back to the same text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "lib/JsonObject.h"
#include "lib/JsonTokener.h"

namespace {

bool IsAscii(const char* text)
{
    for (; *text; ++text)
        if (static_cast<unsigned char>(*text) >= 0x80) return false;
    return true;
}

} // namespace

namespace {

int DecodeOne(const uint8_t* data, size_t size)
{
    static bool s_setUp = [] {
        Fuzz_QuietConsoles(); // the parser reports each failure on standard output
        Fuzz_StartCollector();
        return true;
    }();
    (void)s_setUp;
    const std::string text(reinterpret_cast<const char*>(data), size);
    json_tokener_error error;
    json_object* tree = json_tokener_parse(text.c_str(), &error);
    if (error != json_tokener_success) return 0;
    const char* written = json_object_to_json_string(tree);
    if (written && IsAscii(written)) {
        const std::string first(written);
        json_object* again = json_tokener_parse(first.c_str(), &error);
        if (error != json_tokener_success) std::abort();
        const char* rewritten = json_object_to_json_string(again);
        if (!rewritten || first != rewritten) std::abort();
        json_object_put(again);
    }
    json_object_put(tree);
    return 0;
}

} // namespace

// Errors raised by a decode leave their error values for the collector.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int result = DecodeOne(data, size);
    Fuzz_Collect();
    return result;
}
