#include "lib/ZipLibrary.h"

#include "platform/SharedLibraries.h"

namespace {

const SharedLibraryTable<ZipLibrary>& Library()
{
    // LIBZIP_SONAME: the name of the library built against, read from it by the build.
    static const SharedLibraryTable<ZipLibrary> library({LIBZIP_SONAME},
                                                        [](SharedLibraries& libraries, ZipLibrary& table) {
#define TWL_FIND(name) &&TWL_FIND_FUNCTION(table, libraries, name, #name)
                                                            return true TWL_ZIP_FUNCTIONS(TWL_FIND);
#undef TWL_FIND
                                                        });
    return library;
}

} // namespace

bool ZipLibrary_Open(std::string* error)
{
    return Library().Opened(error);
}

const ZipLibrary& Zip()
{
    return Library().Functions();
}
