#include "CursorImages.h"

#include <X11/Xcursor/Xcursor.h>
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace native_cursor {

namespace {

bool SideFits(int64_t side)
{
    return side >= 1 && side <= kMaxSide;
}

uint32_t Premultiplied(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    const auto scale = [a](uint8_t channel) { return uint32_t((channel * a + 127) / 255); };
    return uint32_t(a) << 24 | scale(r) << 16 | scale(g) << 8 | scale(b);
}

bool DecodePng(const std::vector<uint8_t>& bytes, CursorFile* out)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    if (!SideFits(image.width) || !SideFits(image.height)) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    out->frames = {FrameFromRgba(rgba.data(), int32_t(image.width), int32_t(image.height), 0, 0)};
    out->rate = 0;
    return true;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
struct ImagesDestroyer {
    void operator()(XcursorImages* images) const { XcursorImagesDestroy(images); }
};

uint32_t ReadU32(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// Whether every image an X11 cursor file lists lies whole inside it at no more than 256 pixels a
// side. The library makes an image's pixels from its header's sides before it reads a pixel, so a
// file of a few bytes that claims 32767 x 32767 would cost gigabytes; here the file is refused
// first. Layout: "Xcur", header size, version, table count, then table entries of (type, nominal
// size, position); an image chunk is 9 words (header size, type, nominal size, version, width,
// height, hot x, hot y, delay) and then its pixels.
bool XcursorImagesFit(const std::vector<uint8_t>& bytes)
{
    constexpr uint32_t kImageType = 0xFFFD0002u;
    constexpr size_t kFileHeader = 16;
    constexpr size_t kImageHeader = 36;
    if (bytes.size() < kFileHeader) return false;
    const uint64_t tableStart = ReadU32(bytes, 4);
    const uint64_t entries = ReadU32(bytes, 12);
    if (tableStart < kFileHeader || tableStart + entries * 12 > bytes.size()) return false;
    for (uint64_t i = 0; i < entries; ++i) {
        const size_t entry = size_t(tableStart + i * 12);
        if (ReadU32(bytes, entry) != kImageType) continue;
        const uint64_t position = ReadU32(bytes, entry + 8);
        if (position + kImageHeader > bytes.size()) return false;
        const uint64_t width = ReadU32(bytes, size_t(position) + 16);
        const uint64_t height = ReadU32(bytes, size_t(position) + 20);
        if (!SideFits(int64_t(width)) || !SideFits(int64_t(height))) return false;
        if (position + kImageHeader + width * height * 4 > bytes.size()) return false;
    }
    return true;
}

bool DecodeXcursor(const std::vector<uint8_t>& bytes, int nominalSize, CursorFile* out)
{
    if (!XcursorImagesFit(bytes)) return false;
    // The library reads from a stream: the bytes already read, so the file is opened only once.
    std::unique_ptr<std::FILE, FileCloser> stream(fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb"));
    if (!stream) return false;
    std::unique_ptr<XcursorImages, ImagesDestroyer> images(XcursorFileLoadImages(stream.get(), nominalSize));
    if (!images || images->nimage < 1) return false;
    CursorFile file;
    for (int i = 0; i < images->nimage; ++i) {
        const XcursorImage* image = images->images[i];
        if (!SideFits(image->width) || !SideFits(image->height)) return false;
        Frame frame;
        frame.width = int32_t(image->width);
        frame.height = int32_t(image->height);
        frame.hotX = int32_t(image->xhot);
        frame.hotY = int32_t(image->yhot);
        frame.pixels.assign(image->pixels, image->pixels + size_t(image->width) * image->height);
        file.frames.push_back(std::move(frame));
    }
    const XcursorUInt delay = images->images[0]->delay;
    file.rate = file.frames.size() > 1 && delay > 0 ? 1000.0 / delay : 0;
    *out = std::move(file);
    return true;
}

} // namespace

Frame FrameFromRgba(const uint8_t* rgba, int32_t width, int32_t height, int32_t hotX, int32_t hotY)
{
    Frame frame;
    frame.width = width;
    frame.height = height;
    frame.hotX = hotX;
    frame.hotY = hotY;
    const size_t count = size_t(width) * size_t(height);
    frame.pixels.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = rgba + i * 4;
        frame.pixels[i] = Premultiplied(p[0], p[1], p[2], p[3]);
    }
    return frame;
}

bool ReadCursorFile(const char* path, std::vector<uint8_t>* bytes)
{
    if (path == nullptr || *path == '\0') return false;
    // Without waiting: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat status;
    bool ok = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= kMaxFileBytes;
    std::vector<uint8_t> read;
    if (ok) {
        // One byte more than allowed: a file that grew past the limit since fstat is refused too.
        read.resize(size_t(status.st_size) + 1);
        size_t at = 0;
        while (at < read.size()) {
            const ssize_t got = ::read(fd, read.data() + at, read.size() - at);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            at += size_t(got);
        }
        read.resize(at);
        ok = int64_t(at) <= kMaxFileBytes;
    }
    close(fd);
    if (ok) *bytes = std::move(read);
    return ok;
}

bool DecodeCursorFile(const std::vector<uint8_t>& bytes, int nominalSize, CursorFile* out)
{
    static constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static constexpr uint8_t kXcursorMagic[4] = {'X', 'c', 'u', 'r'};
    if (bytes.size() >= sizeof kPngSignature && std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0)
        return DecodePng(bytes, out);
    if (bytes.size() >= sizeof kXcursorMagic && std::memcmp(bytes.data(), kXcursorMagic, sizeof kXcursorMagic) == 0)
        return DecodeXcursor(bytes, nominalSize, out);
    return false;
}

} // namespace native_cursor
