#pragma once
// Response headers as the transfer delivers them, one raw line at a time, and their entry into a
// ds_map.
//
// Invariant: the list holds the header lines of the last response only (a redirect's or an
// interim response's lines are dropped when the next status line arrives), each split at its
// first ": ", the name's case kept.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using HttpHeaderList = std::vector<std::pair<std::string, std::string>>;

// One raw line, its line break included or not; lines without ": " (the status line, the blank
// line) add nothing, a status line clears the list first.
void HttpHeaders_AddLine(HttpHeaderList* headers, const char* data, size_t size);
// Adds the headers to the map under the data-structure lock; a repeated name keeps its first
// value. Nothing for a map that does not exist.
void HttpHeaders_Store(const HttpHeaderList& headers, int32_t map);
