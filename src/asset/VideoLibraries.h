/*
 * Keeps a single list of the FFmpeg functions in use and builds from it both the table's typed
 * fields and, in VideoLibraries.cpp, the lookups by name. Callers go through the table, as in
 * Av().av_frame_alloc(), once VideoLibraries_Open has returned true. A direct call to
 * ::av_frame_alloc would instead make the program need the library when it is linked. Types and
 * constants still come from FFmpeg's headers.
 */
#pragma once
// FFmpeg's libraries, opened by the first video rather than with the program (see
// platform/SharedLibraries.h): its functions through a table, each field named as the function.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string>

// To use another FFmpeg function, add it here: its field and its lookup both follow from the
// entry. Entries have no separator, so the macro passed as X brings its own, a closing semicolon
// for fields and a leading && for lookups. Only exported functions fit. An inline helper such as
// av_q2d has no symbol to find, and one failed lookup makes the whole open fail. Order matters
// only for field layout and lookup sequence. Each line but the last needs its backslash, and a //
// comment inside would swallow the entries after it.
#define TWL_VIDEO_FUNCTIONS(X)                                                                                         \
    X(av_channel_layout_default)                                                                                       \
    X(av_channel_layout_uninit)                                                                                        \
    X(av_dict_free)                                                                                                    \
    X(av_dict_set)                                                                                                     \
    X(av_find_best_stream)                                                                                             \
    X(av_frame_alloc)                                                                                                  \
    X(av_frame_free)                                                                                                   \
    X(av_frame_unref)                                                                                                  \
    X(av_free)                                                                                                         \
    X(av_freep)                                                                                                        \
    X(av_malloc)                                                                                                       \
    X(av_packet_alloc)                                                                                                 \
    X(av_packet_free)                                                                                                  \
    X(av_packet_unref)                                                                                                 \
    X(av_read_frame)                                                                                                   \
    X(av_rescale_q)                                                                                                    \
    X(av_seek_frame)                                                                                                   \
    X(av_strerror)                                                                                                     \
    X(avcodec_alloc_context3)                                                                                          \
    X(avcodec_flush_buffers)                                                                                           \
    X(avcodec_free_context)                                                                                            \
    X(avcodec_open2)                                                                                                   \
    X(avcodec_parameters_to_context)                                                                                   \
    X(avcodec_receive_frame)                                                                                           \
    X(avcodec_send_packet)                                                                                             \
    X(avformat_alloc_context)                                                                                          \
    X(avformat_close_input)                                                                                            \
    X(avformat_find_stream_info)                                                                                       \
    X(avformat_open_input)                                                                                             \
    X(avio_alloc_context)                                                                                              \
    X(avio_context_free)                                                                                               \
    X(swr_alloc_set_opts2)                                                                                             \
    X(swr_convert)                                                                                                     \
    X(swr_free)                                                                                                        \
    X(swr_get_out_samples)                                                                                             \
    X(swr_init)                                                                                                        \
    X(sws_freeContext)                                                                                                 \
    X(sws_getCachedContext)                                                                                            \
    X(sws_scale)

// Fields start null, and a call through a null function pointer is undefined, so calls must wait
// for a successful open. A lookup by name cannot notice a changed signature; the library file
// names carry the major versions of these same headers to keep the two in step.
struct VideoLibraries {
// X(av_free) becomes decltype(&::av_free) av_free = nullptr; so the pointer type comes from
// FFmpeg's own declaration and the compiler checks arguments as in a direct call. decltype does
// not evaluate its operand, so naming the function here creates no link dependency. The :: is
// needed because the field has the same name as the function.
#define TWL_VIDEO_FIELD(name) decltype(&::name) name = nullptr;
    // A listed name that the headers do not declare stops the build here, before any lookup can
    // run.
    TWL_VIDEO_FUNCTIONS(TWL_VIDEO_FIELD)
#undef TWL_VIDEO_FIELD
};

// Opens the libraries on the first call (from any thread; later calls give the first one's
// answer): false, with the reason in *error, when one cannot be opened or lacks a function.
bool VideoLibraries_Open(std::string* error);
// The table, opened on first need; its functions are only reached once something was made
// through them, or after VideoLibraries_Open returned true.
const VideoLibraries& Av();
