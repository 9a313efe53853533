/*
 * Keeps the process's one table of FFmpeg functions in a function-local static, which C++
 * initialises once even when threads race to the first call, so both entry points reach the same
 * object.
 */
#include "asset/VideoLibraries.h"

#include <libavutil/macros.h>
#include <libavutil/version.h>

#include "platform/SharedLibraries.h"

namespace {

// The names of the versions the runner was built against.
#define TWL_SONAME(library, major) "lib" library ".so." AV_STRINGIFY(major)

const SharedLibraryTable<VideoLibraries>& Library()
{
    static const SharedLibraryTable<VideoLibraries> library(
        {TWL_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR), TWL_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
         TWL_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR), TWL_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),
         TWL_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR)},
        [](SharedLibraries& libraries, VideoLibraries& table) {
#define TWL_FIND(name) &&TWL_FIND_FUNCTION(table, libraries, name, #name)
            // The leading true gives the first && its left side; lookups follow the list's order
            // and stop at the first failure.
            return true TWL_VIDEO_FUNCTIONS(TWL_FIND);
#undef TWL_FIND
        });
    return library;
}

} // namespace

bool VideoLibraries_Open(std::string* error)
{
    return Library().Opened(error);
}

const VideoLibraries& Av()
{
    return Library().Functions();
}
