#pragma once
// Unzipping an archive into the save area, entry by entry, for zip_unzip.

#include <cstdint>

// What one archive may write in all, unless set otherwise: entries are refused once their sizes
// would pass it.
constexpr uint64_t kZipUnzipDefaultLimit = uint64_t(1) << 30;

// Extracts every entry of the archive under the destination directory and returns the number
// of entries in the archive (0 when it cannot be opened). The first capacity entry paths are
// written to names, stride bytes apart, each cut to stride - 1 characters. An entry whose name
// is absolute or climbs with ".." is not written. Entries are streamed to their files: an entry
// whose size passes what the archive may still write (ZipUnzip_SetLimit) is refused, as is an
// entry that cannot be written whole.
int32_t Command_ZipUnzip(const char* archive, const char* destination, int32_t capacity, int32_t stride, char* names);
// zip_unzip: the archive read from the save area, or from the game directory when the save area
// does not hold it, its entries written under the destination in the save area (write rule), no
// names kept.
int32_t ZipUnzip_InSaveArea(const char* archive, const char* destination);

// The most one archive may write (the sum of its entries' sizes); for tests and fuzzing.
void ZipUnzip_SetLimit(uint64_t bytes);
