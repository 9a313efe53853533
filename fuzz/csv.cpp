// Fuzz target: load_csv's road from a file in the save area to a grid: the file read whole, split
// into rows and fields (quotes, doubled quotes, CR, LF and their runs), the grid sized by the first
// row and filled; then every cell read back. The file is written afresh for each input and every
// container freed after it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "FuzzSupport.h"
#include "lib/DsGrid.h"
#include "lib/DsTable.h"
#include "lib/DsTableInternal.h"
#include "lib/LoadCSV.h"
#include "lib/LoadSave.h"

namespace {

namespace fs = std::filesystem;

fs::path s_root;
volatile uint32_t g_sink = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_QuietConsoles();
    s_root = Fuzz_ScratchFolder("fuzz_csv");
    fs::create_directories(s_root / "save");
    LoadSave_SetDirectories(s_root.c_str(), (s_root / "save").c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    std::FILE* file = std::fopen((s_root / "save" / "in.csv").c_str(), "wb");
    if (file == nullptr) std::abort();
    std::fwrite(input, 1, size, file);
    std::fclose(file);
    const int32_t index = LoadCSV("in.csv");
    uint32_t sum = 0;
    if (const CDS_Grid* grid = index >= 0 ? DsGrid_Table().Get(index) : nullptr) {
        for (int32_t y = 0; y < grid->Height(); ++y)
            for (int32_t x = 0; x < grid->Width(); ++x) {
                RValue cell;
                RValue_MakeUndefined(&cell);
                DsGridGet_Fast(&cell, index, x, y);
                if (cell.Kind() == VALUE_STRING && cell.AsString() != nullptr)
                    sum += uint32_t(std::strlen(cell.AsString()));
                RValue_Free(&cell);
            }
    }
    g_sink = sum;
    DS_FreeAll();
    return 0;
}
