#include "net/CurlLibrary.h"

#include "platform/SharedLibraries.h"

namespace {

struct Loaded {
    CurlLibrary table;
    bool opened = false;
    std::string error;
};

Loaded Load()
{
    Loaded loaded;
    SharedLibraries libraries;
    if (!libraries.Open({"libcurl.so.4"})) {
        loaded.error = libraries.Error();
        return loaded;
    }
#define TWL_CURL_FIND(name) &&TWL_FIND_FUNCTION(loaded.table, libraries, name, "curl_" #name)
    loaded.opened = true TWL_CURL_FUNCTIONS(TWL_CURL_FIND);
#undef TWL_CURL_FIND
    if (!loaded.opened) loaded.error = libraries.Error();
    return loaded;
}

const Loaded& Library()
{
    static const Loaded loaded = Load();
    return loaded;
}

} // namespace

bool CurlLibrary_Open(std::string* error)
{
    if (!Library().opened && error != nullptr) *error = Library().error;
    return Library().opened;
}

const CurlLibrary& Curl()
{
    return Library().table;
}
