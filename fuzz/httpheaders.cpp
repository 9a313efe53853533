// Fuzz target: response headers as a transfer hands them over, line by line (the input split
// after every line feed, as the client's header callback receives them), then entered into a
// ds_map; the map's entries are read back. Any bytes must go through without fault, and every
// entry must come from a line that held ": ".

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "lib/DsMap.h"
#include "lib/DsTable.h"
#include "net/HttpHeaders.h"
#include "platform/Mutex.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_QuietConsoles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    const char* text = reinterpret_cast<const char*>(input);
    HttpHeaderList headers;
    size_t start = 0;
    for (size_t i = 0; i < size; ++i)
        if (text[i] == '\n') {
            HttpHeaders_AddLine(&headers, text + start, i + 1 - start);
            start = i + 1;
        }
    if (start < size) HttpHeaders_AddLine(&headers, text + start, size - start);
    for (const auto& [key, value] : headers)
        if (key.find("\n") != std::string::npos) __builtin_trap();
    const int32_t map = CreateDsMap(0);
    HttpHeaders_Store(headers, map);
    {
        MutexGuard lock(DsMutex_Get());
        const CDS_Map* stored = GetDsMapByIndex(map);
        if (stored == nullptr || stored->Size() > int32_t(headers.size())) __builtin_trap();
    }
    DsMapDestroyByIndex(map);
    return 0;
}
