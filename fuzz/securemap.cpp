// Fuzz target: ds_map_secure_load_buffer on any bytes, read from a buffer's read position to its
// used size. Every input gives a live map (which writes secure data again) or -1, and nothing
// reads outside the bytes given. Every map made is freed after each input.
//
// The first byte places the read position (0 to 255) inside the bytes that follow it, so that
// mutations reach both the machine block and the Base64 body behind other data.
//
// Seeds: "-write_seeds=<folder>" writes the secure data of an empty map and of a map with nested
// containers, each behind a few bytes of other data (the fuzz build runs it; fuzz/README.md).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/FunctionTable.h"
#include "lib/Buffer.h"
#include "lib/BufferTable.h"
#include "lib/DsMap.h"
#include "lib/DsMapSecure.h"
#include "lib/DsTable.h"
#include "lib/JsonValues.h"

namespace {

// A fixed machine and game, so that seeds written on one machine open on another.
std::string FuzzMachine()
{
    return "fuzz-machine";
}

double LoadFrom(int32_t buffer)
{
    RValue args[1];
    RValue_MakeReal(&args[0], buffer);
    RValue result;
    RValue_MakeUndefined(&result);
    F_DsMapSecureLoadBuffer(&result, nullptr, nullptr, 1, args);
    return result.val;
}

std::vector<uint8_t> Seed(uint8_t position, const std::string& json)
{
    const int32_t map = JsonTextToDsMap(json.c_str());
    std::vector<uint8_t> bytes(size_t(position) + 1, 'x');
    bytes[0] = position;
    const std::string data = DsMapSecure_Encode(map);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

void WriteSeeds(const std::string& folder)
{
    Fuzz_WriteFile(folder + "/empty.bin", Seed(0, "{ }"));
    Fuzz_WriteFile(folder + "/nested.bin",
                   Seed(5, "{ \"gold\": 250.0, \"name\": \"hero\", \"bag\": { \"keys\": [ 1.0, \"two\", { } ] } }"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Fuzz_QuietConsoles();
    DsMapSecure_SetMachineIdSource(FuzzMachine);
    DsMapSecure_SetGameName("fuzz");
    Fuzz_WriteSeedsIfAsked(*argc, *argv, WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size < 1 || size > (1 << 20)) return 0;
    const int32_t data = int32_t(size - 1);
    const int32_t buffer = CreateBuffer(data, BUFFER_GROW, 1);
    Buffer_Standard* bytes = GetIBuffer(buffer);
    if (data > 0) bytes->WriteBytes(input + 1, 1, data);
    bytes->m_cursor = input[0] <= data ? input[0] : data;
    const double map = LoadFrom(buffer);
    if (map >= 0) {
        // What was accepted is a live map that writes secure data again. (Whether that data loads
        // again is the JSON layer's round trip: a body that json-c accepted with stray bytes in a
        // text may write a text that it refuses.)
        if (GetDsMapByIndex(int32_t(map)) == nullptr || DsMapSecure_Encode(int32_t(map)).size() < 80) std::abort();
    } else if (map != -1) {
        std::abort();
    }
    BufferTable_Free(buffer);
    DS_FreeAll();
    Fuzz_Collect();
    return 0;
}
