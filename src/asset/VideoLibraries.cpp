#include "asset/VideoLibraries.h"

#include <libavutil/macros.h>
#include <libavutil/version.h>

#include "platform/SharedLibraries.h"

namespace {

// The names of the versions the runner was built against.
#define TWL_SONAME(library, major) "lib" library ".so." AV_STRINGIFY(major)

struct Loaded {
    VideoLibraries table;
    bool opened = false;
    std::string error;
};

Loaded Load()
{
    Loaded loaded;
    SharedLibraries libraries;
    if (!libraries.Open({TWL_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR), TWL_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
                         TWL_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR), TWL_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),
                         TWL_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR)})) {
        loaded.error = libraries.Error();
        return loaded;
    }
#define TWL_VIDEO_FIND(name) &&TWL_FIND_FUNCTION(loaded.table, libraries, name, #name)
    loaded.opened = true TWL_VIDEO_FUNCTIONS(TWL_VIDEO_FIND);
#undef TWL_VIDEO_FIND
    if (!loaded.opened) loaded.error = libraries.Error();
    return loaded;
}

const Loaded& Library()
{
    static const Loaded loaded = Load();
    return loaded;
}

} // namespace

bool VideoLibraries_Open(std::string* error)
{
    if (!Library().opened && error != nullptr) *error = Library().error;
    return Library().opened;
}

const VideoLibraries& Av()
{
    return Library().table;
}
