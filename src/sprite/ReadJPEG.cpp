#include "sprite/ReadJPEG.h"

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstring>
#include <memory>

#include "core/Error.h"
#include "core/MemoryManager.h"
#include "sprite/Image.h"

// libjpeg's standard error exit ends the process. Ours formats the message and jumps back to
// Decode, which holds no object with a destructor, so the jump skips no C++ cleanup; the error
// is raised only after the decompressor is destroyed and libjpeg's frames are gone.
//
// The memory source treats the end of the data as an error. A source that reports success
// without adding bytes (or that skips past the end) lets libjpeg read past the block.

namespace {

struct ErrorManager {
    jpeg_error_mgr standard;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void JPEG_ErrorExit(j_common_ptr cinfo)
{
    auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings (corrupt data, extraneous bytes) would go to standard error, once per damaged marker;
// they change nothing the caller sees, so they go nowhere. Errors are raised with their text.
void JPEG_OutputMessage(j_common_ptr)
{}

void JPEG_InitSource(j_decompress_ptr)
{}
void JPEG_TermSource(j_decompress_ptr)
{}

boolean JPEG_FillInputBuffer(j_decompress_ptr cinfo)
{
    ERREXIT(cinfo, JERR_INPUT_EOF);
    return FALSE;
}

void JPEG_SkipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0) return;
    jpeg_source_mgr* source = cinfo->src;
    if (size_t(count) > source->bytes_in_buffer) ERREXIT(cinfo, JERR_INPUT_EOF);
    source->next_input_byte += count;
    source->bytes_in_buffer -= size_t(count);
}

struct FreeBlock {
    void operator()(void* block) const { MemoryManager::Free(block); }
};

struct Decode {
    jpeg_decompress_struct cinfo;
    ErrorManager error;
    jpeg_source_mgr source;
    uint8_t* row = nullptr;
    uint8_t* out = nullptr;
    bool created = false;
};

void ConvertRow(const uint8_t* row, uint8_t* out, JDIMENSION width, int components)
{
    for (JDIMENSION x = 0; x < width; ++x, out += 4) {
        switch (components) {
        case 1:
            out[0] = out[1] = out[2] = row[x];
            out[3] = 255;
            break;
        case 3:
            std::memcpy(out, row + x * 3, 3);
            out[3] = 255;
            break;
        case 4:
            std::memcpy(out, row + x * 4, 4);
            break;
        default:
            break;
        }
    }
}

enum class Outcome { Done, Suspended, LibraryError };

// Every libjpeg call of a decode, under the error jump. The memory manager's failure
// handler may throw from here, but never from inside a libjpeg frame.
Outcome Run(Decode* d, const uint8_t* data, uint32_t length)
{
    d->cinfo.err = jpeg_std_error(&d->error.standard);
    d->error.standard.error_exit = JPEG_ErrorExit;
    d->error.standard.output_message = JPEG_OutputMessage;
    if (setjmp(d->error.jump)) return Outcome::LibraryError;
    // Marked first: a failed create leaves the (zeroed) structure safe to destroy.
    d->created = true;
    jpeg_create_decompress(&d->cinfo);

    d->source.next_input_byte = data;
    d->source.bytes_in_buffer = length;
    d->source.init_source = JPEG_InitSource;
    d->source.fill_input_buffer = JPEG_FillInputBuffer;
    d->source.skip_input_data = JPEG_SkipInputData;
    d->source.resync_to_restart = jpeg_resync_to_restart;
    d->source.term_source = JPEG_TermSource;
    d->cinfo.src = &d->source;

    int header;
    do {
        header = jpeg_read_header(&d->cinfo, FALSE);
    } while (header == JPEG_HEADER_TABLES_ONLY);
    if (header == JPEG_SUSPENDED) return Outcome::Suspended;
    // The output is sized from the frame header alone: a file of a hundred bytes may claim
    // gigabytes, which would be asked for (and cleared) before a pixel of data is read.
    if (!Image_OutsideSizeAllowed(d->cinfo.image_width, d->cinfo.image_height)) {
        std::snprintf(d->error.message, sizeof d->error.message, "JPEG image of %u x %u pixels is larger than allowed",
                      unsigned(d->cinfo.image_width), unsigned(d->cinfo.image_height));
        return Outcome::LibraryError;
    }

    jpeg_start_decompress(&d->cinfo);
    const JDIMENSION width = d->cinfo.output_width;
    const int components = d->cinfo.output_components;
    d->row = static_cast<uint8_t*>(MemoryManager_AllocNoClear(size_t(width) * size_t(components)));
    d->out = static_cast<uint8_t*>(MemoryManager_Alloc(size_t(width) * d->cinfo.output_height * 4));
    if (!d->row || !d->out) return Outcome::Suspended;
    while (d->cinfo.output_scanline < d->cinfo.output_height) {
        uint8_t* out = d->out + size_t(d->cinfo.output_scanline) * width * 4;
        JSAMPROW rows[1] = {d->row};
        if (jpeg_read_scanlines(&d->cinfo, rows, 1) != 1) return Outcome::Suspended;
        ConvertRow(d->row, out, width, components);
    }
    jpeg_finish_decompress(&d->cinfo);
    return Outcome::Done;
}

// Destroys the decompressor and frees what the decode allocated, the output too unless kept.
void Finish(Decode* d, bool keepOutput)
{
    if (d->created) jpeg_destroy_decompress(&d->cinfo);
    d->created = false;
    MemoryManager::Free(d->row);
    d->row = nullptr;
    if (!keepOutput) {
        MemoryManager::Free(d->out);
        d->out = nullptr;
    }
}

} // namespace

uint8_t* ReadJPEG(const uint8_t* data, uint32_t length, int* width, int* height)
{
    if (data == nullptr) return nullptr;
    auto d = std::make_unique<Decode>();
    Outcome outcome;
    try {
        outcome = Run(d.get(), data, length);
    } catch (...) {
        Finish(d.get(), false);
        throw;
    }
    if (outcome == Outcome::Done) {
        *width = int(d->cinfo.output_width);
        *height = int(d->cinfo.output_height);
        Finish(d.get(), true);
        return d->out;
    }
    Finish(d.get(), false);
    if (outcome == Outcome::LibraryError) {
        Error_RaiseMessage(d->error.message);
    }
    return nullptr;
}
