/*
 * Turns raw response header lines into a list of names and values that starts again at each status
 * line, then copies that list into a ds_map under the data-structure lock.
 */
#include "net/HttpHeaders.h"

#include <cstring>

#include "lib/DsMap.h"
#include "lib/DsTable.h"
#include "platform/Mutex.h"

void HttpHeaders_AddLine(HttpHeaderList* headers, const char* data, size_t size)
{
    std::string line(data, size);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.rfind("HTTP/", 0) == 0) {
        headers->clear();
        return;
    }
    // Only the first separator splits: "X-Note: a: b" gives the name "X-Note" and the value "a:
    // b".
    const size_t colon = line.find(": ");
    if (colon != std::string::npos) headers->emplace_back(line.substr(0, colon), line.substr(colon + 2));
}

void HttpHeaders_Store(const HttpHeaderList& headers, int32_t map)
{
    MutexGuard lock(DsMutex_Get());
    CDS_Map* target = GetDsMapByIndex(map);
    if (target == nullptr) return;
    // Texts are stored up to an embedded zero, as every map text is.
    for (const auto& [key, value] : headers) target->AddStringKey(key.c_str(), 0.0, value.c_str());
}
