#pragma once
// libzip, opened by the first archive rather than with the program (see
// platform/SharedLibraries.h): its functions through a table, each field named as the function.

#include <zip.h>

#include <string>

#define TWL_ZIP_FUNCTIONS(X)                                                                                           \
    X(zip_close)                                                                                                       \
    X(zip_error_fini)                                                                                                  \
    X(zip_error_init)                                                                                                  \
    X(zip_fclose)                                                                                                      \
    X(zip_fopen)                                                                                                       \
    X(zip_fread)                                                                                                       \
    X(zip_get_name)                                                                                                    \
    X(zip_get_num_entries)                                                                                             \
    X(zip_open)                                                                                                        \
    X(zip_open_from_source)                                                                                            \
    X(zip_source_buffer_create)                                                                                        \
    X(zip_source_free)                                                                                                 \
    X(zip_stat)                                                                                                        \
    X(zip_stat_init)

struct ZipLibrary {
#define TWL_ZIP_FIELD(name) decltype(&::name) name = nullptr;
    TWL_ZIP_FUNCTIONS(TWL_ZIP_FIELD)
#undef TWL_ZIP_FIELD
};

// Opens the library on the first call (from any thread; later calls give the first one's
// answer): false, with the reason in *error, when it cannot be opened or lacks a function.
bool ZipLibrary_Open(std::string* error);
// The table; filled once ZipLibrary_Open has returned true.
const ZipLibrary& Zip();
