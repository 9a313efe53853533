#pragma once
// CSV: splitting comma-separated text into rows and fields, the way the CSV loader fills a grid.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The first row sets the column count; later rows keep at most that many fields and may have
// fewer. No rows means nothing to load.
struct CSVTable {
    size_t columns = 0;
    std::vector<std::vector<std::string>> rows;
};

// Rows end at CR or LF; runs of breaks, and so blank lines, make no row. Quoted fields may hold
// commas but not line breaks. Quotes inside a field pair up, each pair giving one quote.
CSVTable CSV_Split(std::string_view text);
