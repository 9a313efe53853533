#include "sprite/WritePNG.h"

#include <png.h>

#include "core/Console.h"
#include "lib/LoadSaveFile.h"

// libpng reports errors by longjmp to the point set in Encode, which holds no object with a
// destructor; the write callback turns a failed append into a libpng error rather than let an
// exception cross libpng's frames.

namespace {

enum class Stage { InitIo, Header, Bytes, End };

const char* StageMessage(Stage stage)
{
    switch (stage) {
    case Stage::InitIo:
        return "[write_png_file] Error during init_io\n";
    case Stage::Header:
        return "[write_png_file] Error during writing header\n";
    case Stage::Bytes:
        return "[write_png_file] Error during writing bytes";
    case Stage::End:
        return "[write_png_file] Error during end of write";
    }
    return "";
}

void PNG_WriteData(png_structp png, png_bytep data, size_t count)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bool appended = true;
    try {
        out->insert(out->end(), data, data + count);
    } catch (...) {
        appended = false;
    }
    if (!appended) png_error(png, "Out of memory while writing the PNG");
}

void PNG_FlushData(png_structp)
{}

struct WriteState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep* rows = nullptr;
    volatile Stage stage = Stage::InitIo;
};

bool Encode(WriteState* s, const uint8_t* pixels, int width, int height, std::vector<uint8_t>* out, int level)
{
    if (setjmp(png_jmpbuf(s->png))) return false;
    png_set_write_fn(s->png, out, PNG_WriteData, PNG_FlushData);
    if (level >= 0) png_set_compression_level(s->png, level);

    s->stage = Stage::Header;
    png_set_IHDR(s->png, s->info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(s->png, s->info);

    s->stage = Stage::Bytes;
    for (int i = 0; i < height; ++i) s->rows[i] = const_cast<png_bytep>(pixels) + size_t(i) * size_t(width) * 4;
    png_write_image(s->png, s->rows);

    s->stage = Stage::End;
    png_write_end(s->png, nullptr);
    return true;
}

bool EncodeChecked(const uint8_t* pixels, int width, int height, std::vector<uint8_t>* out, int level)
{
    out->clear();
    // A bad size is refused by libpng at the header, before any row is touched.
    std::vector<png_bytep> rows(height > 0 ? size_t(height) : 0);
    WriteState s;
    s.rows = rows.data();
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!s.png) {
        g_DebugConsole->Output("[write_png_file] png_create_write_struct failed\n");
        return false;
    }
    s.info = png_create_info_struct(s.png);
    if (!s.info) {
        g_DebugConsole->Output("[write_png_file] png_create_info_struct failed\n");
        png_destroy_write_struct(&s.png, nullptr);
        return false;
    }
    const bool ok = Encode(&s, pixels, width, height, out, level);
    if (!ok) g_DebugConsole->Output("%s", StageMessage(s.stage));
    png_destroy_write_struct(&s.png, &s.info);
    return ok;
}

} // namespace

bool write_png_file(const char* fileName, const uint8_t* pixels, int width, int height)
{
    if (fileName == nullptr || fileName[0] == '\0') return false;
    std::vector<uint8_t> bytes;
    if (!EncodeChecked(pixels, width, height, &bytes, -1)) return false;
    // Saved whole through the save area's write rule when the file closes.
    LoadSaveFilePtr file(LoadSave_fopenBuffered(fileName, "wb"));
    if (!file) return false;
    if (LoadSave_fwrite(bytes.data(), 1, int64_t(bytes.size()), file.get()) != int64_t(bytes.size())) {
        file->writing = false; // half a picture is not saved
        return false;
    }
    return LoadSave_fclose(file.release());
}

bool WritePNG_ToMemory(const uint8_t* pixels, int width, int height, std::vector<uint8_t>* out, int compressionLevel)
{
    return EncodeChecked(pixels, width, height, out, compressionLevel);
}
