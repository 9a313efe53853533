// Fuzz target: the JPEG decoder. Library errors arrive as runtime errors after libjpeg has been
// left; the target catches them as the runner's frame would.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <csetjmp>
#include <jpeglib.h>

#include "FuzzSupport.h"
#include "core/Error.h"
#include "sprite/Qoi.h"
#include "sprite/ReadJPEG.h"

namespace {

struct ProbeError {
    jpeg_error_mgr standard;
    jmp_buf jump;
};

void Probe_ErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ProbeError*>(cinfo->err)->jump, 1);
}

void Probe_Quiet(j_common_ptr, int)
{}

// The frame size as libjpeg reads it (it skips junk a simple marker walk would stop at); true
// when the header could be read.
bool Probe_Size(const uint8_t* data, size_t size, uint32_t* width, uint32_t* height)
{
    jpeg_decompress_struct cinfo{};
    ProbeError error;
    cinfo.err = jpeg_std_error(&error.standard);
    error.standard.error_exit = Probe_ErrorExit;
    error.standard.emit_message = Probe_Quiet;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    *width = cinfo.image_width;
    *height = cinfo.image_height;
    jpeg_destroy_decompress(&cinfo);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_QuietConsoles();
    Fuzz_StartCollector();
    // libjpeg's whole-image buffers (progressive files) are held to this; past it the decode
    // fails with a library error instead of asking for gigabytes.
    setenv("JPEGMEM", "256M", 1);
    return 0;
}

namespace {

int DecodeOne(const uint8_t* data, size_t size)
{
    uint32_t width = 0;
    uint32_t height = 0;
    if (size == 0) return 0;
    if (Probe_Size(data, size, &width, &height) && !Fuzz_SizeIsWorthDecoding(width, height)) return 0;
    int w = 0;
    int h = 0;
    try {
        ImageData_Free(ReadJPEG(data, uint32_t(size), &w, &h));
    } catch (const RuntimeError&) {}
    return 0;
}

} // namespace

// Errors raised by a decode leave their error values for the collector.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int result = DecodeOne(data, size);
    Fuzz_Collect();
    return result;
}
