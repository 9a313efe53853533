#include "net/CurlLibrary.h"

#include "platform/SharedLibraries.h"

namespace {

const SharedLibraryTable<CurlLibrary>& Library()
{
    // CURL_SONAME: the name of the library built against, read from it by the build.
    static const SharedLibraryTable<CurlLibrary> library({CURL_SONAME},
                                                         [](SharedLibraries& libraries, CurlLibrary& table) {
#define TWL_FIND(name) &&TWL_FIND_FUNCTION(table, libraries, name, "curl_" #name)
                                                             return true TWL_CURL_FUNCTIONS(TWL_FIND);
#undef TWL_FIND
                                                         });
    return library;
}

} // namespace

bool CurlLibrary_Open(std::string* error)
{
    return Library().Opened(error);
}

const CurlLibrary& Curl()
{
    return Library().Functions();
}
