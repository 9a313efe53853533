// Fuzz target: the built-ins that turn outside text into values, called as compiled code calls
// them, on the fuzz game's world (FuzzRunner.cpp): json_parse and json_decode (the JSON-to-value
// conversions, with json_stringify and json_encode over what they make), buffer_base64_decode
// and buffer_base64_decode_ext, and the number parsers of real() and int64().
//
// Byte 0 picks the built-in; the rest is the text (a C text: it ends at the first zero byte).

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzRunner.h"
#include "FuzzSupport.h"
#include "core/Error.h"
#include "lib/BufferTable.h"
#include "lib/DsTable.h"
#include "script/Kit.h"

using namespace twl;

namespace {

const Function f_json_parse("json_parse");
const Function f_json_stringify("json_stringify");
const Function f_json_decode("json_decode");
const Function f_json_encode("json_encode");
const Function f_base64_decode("buffer_base64_decode");
const Function f_base64_decode_ext("buffer_base64_decode_ext");
const Function f_buffer_create("buffer_create");
const Function f_buffer_get_size("buffer_get_size");
const Function f_real("real");
const Function f_int64("int64");

constexpr double kBufferGrow = 1;

void Run(uint8_t choice, const Value& text)
{
    switch (choice % 5) {
    case 0: {
        const Value value = Call(f_json_parse, nullptr, nullptr, text);
        Call(f_json_stringify, nullptr, nullptr, value);
        break;
    }
    case 1: {
        const Value map = Call(f_json_decode, nullptr, nullptr, text);
        Call(f_json_encode, nullptr, nullptr, map);
        break;
    }
    case 2: {
        const Value buffer = Call(f_base64_decode, nullptr, nullptr, text);
        Call(f_buffer_get_size, nullptr, nullptr, buffer);
        break;
    }
    case 3: {
        const Value buffer = Call(f_buffer_create, nullptr, nullptr, Real(16), Real(kBufferGrow), Real(1));
        Call(f_base64_decode_ext, nullptr, nullptr, buffer, text, Real(choice >> 3));
        break;
    }
    default:
        Call(f_real, nullptr, nullptr, text);
        Call(f_int64, nullptr, nullptr, text);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzRunner_Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size == 0 || size > (1 << 16)) return 0;
    const std::string text(reinterpret_cast<const char*>(input + 1), size - 1);
    try {
        Run(input[0], String(text.c_str()));
    } catch (const PTTWLException&) {
        // A refused text raises, as in a game; the catch stands for the script's handler.
    }
    BufferTable_FreeAll();
    DS_FreeAll();
    Fuzz_Collect();
    return 0;
}
