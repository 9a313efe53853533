/*
 * Reads the whole file, splits it into rows, then creates and fills the grid, so bad input returns
 * before a grid exists.
 */
#include "lib/LoadCSV.h"

#include <string>

#include "core/CSV.h"
#include "core/RValue.h"
#include "lib/DsGrid.h"
#include "lib/DsTableInternal.h"
#include "lib/LoadCSVFile.h"

int32_t LoadCSV(const char* fileName)
{
    std::string text;
    if (!LoadCSV_ReadFile(fileName, &text) || text.empty()) return -1;
    const CSVTable table = CSV_Split(text);
    if (table.rows.empty()) return -1;
    // Counts are checked in 64 bits, before the casts below could wrap them.
    if (!Ds_CheckSize(int64_t(table.columns)) || !Ds_CheckSize(int64_t(table.rows.size()))) return -1;
    const int32_t index = CreateDsGrid(int32_t(table.columns), int32_t(table.rows.size()));
    CDS_Grid* grid = DsGrid_Table().Get(index);
    if (!grid) return -1;
    RValue field;
    for (size_t y = 0; y < table.rows.size(); ++y)
        for (size_t x = 0; x < table.rows[y].size(); ++x) {
            // Passed as a C string, so a field ends at its first zero byte.
            RValue_MakeString(&field, table.rows[y][x].c_str());
            grid->Apply(DS_GRID_SET, grid->Cell(int32_t(x), int32_t(y)), &field);
            RValue_Free(&field);
        }
    return index;
}
