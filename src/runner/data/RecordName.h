#pragma once
// How a report names a record of the data file: an asset's name offset may be 0 (no name), and
// a report must still say which record it means.

#include <cstdint>
#include <string>

// The name, or "#<index>" when the record has none (null or empty).
std::string Record_ReportName(const char* name, int64_t index);
