// The native cursor extension through its own functions, loaded as the runner loads it and called
// with records built by hand, on the extension's test clock and without a window (so it keeps its
// cursors and answers, and shows nothing): each refusal of a record, handles of its own table,
// rates and frames read back, PNG and X11 cursor files, and the files it will not open.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "NativeCursorTesting.h"

// Last: Xlib's macros would take the names of what comes before.
#include <X11/Xcursor/Xcursor.h>
#undef Status

namespace {

namespace fs = std::filesystem;

using RecordFunction = double (*)(const char* address, double size);
using PathRecordFunction = double (*)(const char* address, double size, const char* path);

// The library as the runner loads it, its functions found by name.
struct Extension {
    void* library = nullptr;
    double (*preinit)(const char* window, double flag) = nullptr;
    double (*checkPath)(const char* path) = nullptr;
    RecordFunction createEmpty = nullptr;
    PathRecordFunction createFromPath = nullptr;
    RecordFunction createFromBuffer = nullptr;
    PathRecordFunction addFromPath = nullptr;
    RecordFunction addFromBuffer = nullptr;
    RecordFunction set = nullptr;
    RecordFunction reset = nullptr;
    RecordFunction getFrame = nullptr;
    RecordFunction setFrame = nullptr;
    RecordFunction getRate = nullptr;
    RecordFunction setRate = nullptr;
    RecordFunction destroy = nullptr;
    NativeCursorTestStatusFunction status = nullptr;
    NativeCursorSetTestClockFunction setClock = nullptr;
};

template <class F>
void Find(void* library, const char* name, F* out)
{
    *out = reinterpret_cast<F>(dlsym(library, name));
    ASSERT_NE(*out, nullptr) << name;
}

int64_t s_now = 1'000'000;
int64_t TestClock()
{
    return s_now;
}

// A record as the scripts write one: little-endian fields, no gaps.
class Record {
public:
    Record& U64(uint64_t v) { return Put(v); }
    Record& I32(int32_t v) { return Put(v); }
    Record& U8(uint8_t v) { return Put(v); }
    Record& F64(double v) { return Put(v); }
    const char* Address() const { return reinterpret_cast<const char*>(m_bytes.data()); }
    double Size() const { return double(m_bytes.size()); }
    uint64_t Handle() const
    {
        uint64_t v = 0;
        std::memcpy(&v, m_bytes.data(), 8);
        return v;
    }

private:
    template <class T>
    Record& Put(T v)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        m_bytes.insert(m_bytes.end(), p, p + sizeof v);
        return *this;
    }
    std::vector<uint8_t> m_bytes;
};

Record HandleRecord(uint64_t handle)
{
    return Record().U64(handle);
}

Record SetterRecord(uint64_t handle, int32_t value)
{
    return Record().U64(handle).I32(value);
}

class NativeCursorExtension : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_extension.library = dlopen(NATIVE_CURSOR_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(s_extension.library, nullptr) << dlerror();
        Extension& e = s_extension;
        Find(e.library, "native_cursor_preinit_raw", &e.preinit);
        Find(e.library, "native_cursor_check_full_path", &e.checkPath);
        Find(e.library, "native_cursor_create_empty_raw", &e.createEmpty);
        Find(e.library, "native_cursor_create_from_full_path_raw", &e.createFromPath);
        Find(e.library, "native_cursor_create_from_buffer_raw", &e.createFromBuffer);
        Find(e.library, "native_cursor_add_from_full_path_raw", &e.addFromPath);
        Find(e.library, "native_cursor_add_from_buffer_raw", &e.addFromBuffer);
        Find(e.library, "native_cursor_set_raw", &e.set);
        Find(e.library, "native_cursor_reset_raw", &e.reset);
        Find(e.library, "native_cursor_get_frame_raw", &e.getFrame);
        Find(e.library, "native_cursor_set_frame_raw", &e.setFrame);
        Find(e.library, "native_cursor_get_framerate_raw", &e.getRate);
        Find(e.library, "native_cursor_set_framerate_raw", &e.setRate);
        Find(e.library, "native_cursor_destroy_raw", &e.destroy);
        Find(e.library, kNativeCursorTestStatus, &e.status);
        Find(e.library, kNativeCursorSetTestClock, &e.setClock);
        e.setClock(TestClock);
    }
    static void TearDownTestSuite()
    {
        if (s_extension.setClock) s_extension.setClock(nullptr);
        if (s_extension.library) dlclose(s_extension.library);
        s_extension = Extension{};
    }
    void SetUp() override
    {
        ASSERT_NE(s_extension.library, nullptr);
        m_root = fs::path(testing::TempDir()) / ("native_cursor_" + std::to_string(getpid()));
        fs::create_directories(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    const Extension& X() const { return s_extension; }
    NativeCursorTestStatus Status() const
    {
        NativeCursorTestStatus status{};
        X().status(&status);
        return status;
    }
    int32_t Cursors() const { return Status().cursors; }

    // A cursor of frames w x h of the pixels; 0 when refused.
    uint64_t FromPixels(const std::vector<uint8_t>& pixels, int32_t w, int32_t h, double rate, bool withRate = true)
    {
        Record record;
        record.U64(uint64_t(uintptr_t(pixels.data()))).I32(int32_t(pixels.size())).I32(0).I32(w).I32(h).I32(0).I32(0);
        record.U8(withRate ? 1 : 0).F64(rate);
        return X().createFromBuffer(record.Address(), record.Size()) ? record.Handle() : 0;
    }
    bool AddPixels(uint64_t handle, const std::vector<uint8_t>& pixels, int32_t w, int32_t h)
    {
        Record record;
        record.U64(handle).U64(uint64_t(uintptr_t(pixels.data()))).I32(int32_t(pixels.size())).I32(0).I32(w).I32(h);
        record.I32(0).I32(0);
        return X().addFromBuffer(record.Address(), record.Size()) != 0;
    }
    double Frame(uint64_t handle) const
    {
        const Record record = HandleRecord(handle);
        return X().getFrame(record.Address(), record.Size());
    }
    double Rate(uint64_t handle) const
    {
        const Record record = HandleRecord(handle);
        return X().getRate(record.Address(), record.Size());
    }
    bool Show(uint64_t handle) const
    {
        const Record record = HandleRecord(handle);
        return X().set(record.Address(), record.Size()) != 0;
    }
    bool SetFrame(uint64_t handle, int32_t frame) const
    {
        const Record record = SetterRecord(handle, frame);
        return X().setFrame(record.Address(), record.Size()) != 0;
    }
    bool SetRate(uint64_t handle, int32_t rate) const
    {
        const Record record = SetterRecord(handle, rate);
        return X().setRate(record.Address(), record.Size()) != 0;
    }
    bool Destroy(uint64_t handle) const
    {
        const Record record = HandleRecord(handle);
        return X().destroy(record.Address(), record.Size()) != 0;
    }
    // The number of frames of a cursor, seen through a frame set past them all: it wraps.
    double FrameCount(uint64_t handle) const
    {
        for (int32_t n = 1; n <= 64; ++n) {
            SetFrame(handle, n);
            if (Frame(handle) == 0) return n;
        }
        return -1;
    }
    uint64_t FromFile(const fs::path& path) const
    {
        Record record = HandleRecord(0);
        return X().createFromPath(record.Address(), record.Size(), path.c_str()) ? record.Handle() : 0;
    }

    // A w x h PNG file of opaque pixels, padded with bytes after its end to the size given.
    fs::path WritePng(const char* name, int w, int h, size_t paddedTo = 0) const
    {
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = uint32_t(w);
        image.height = uint32_t(h);
        image.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4, 0xFF);
        const fs::path path = m_root / name;
        EXPECT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr));
        if (paddedTo > 0) fs::resize_file(path, paddedTo);
        return path;
    }
    // An X11 cursor file of count frames of 8 x 8 at nominal size 24, each with the delay.
    fs::path WriteXcursor(const char* name, int count, unsigned delay) const
    {
        XcursorImages* images = XcursorImagesCreate(count);
        for (int i = 0; i < count; ++i) {
            XcursorImage* image = XcursorImageCreate(8, 8);
            image->size = 24;
            image->xhot = 2;
            image->yhot = 3;
            image->delay = delay;
            for (int p = 0; p < 64; ++p) image->pixels[p] = 0xFF000000u | uint32_t(i * 40);
            images->images[i] = image;
            images->nimage = i + 1;
        }
        const fs::path path = m_root / name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        EXPECT_TRUE(XcursorFileSaveImages(file, images));
        std::fclose(file);
        XcursorImagesDestroy(images);
        return path;
    }

    // An X11 cursor file of one image whose header gives the sides, followed by that many bytes.
    fs::path WriteXcursorHeader(const char* name, uint32_t width, uint32_t height, size_t pixelBytes) const
    {
        const uint32_t words[] = {0x72756358u, 16, 0x10000, 1,     0xFFFD0002u, 24, 28, 36,
                                  0xFFFD0002u, 24, 1,       width, height,      0,  0,  0};
        std::vector<uint8_t> bytes(sizeof words + pixelBytes, 0xFF);
        std::memcpy(bytes.data(), words, sizeof words);
        const fs::path path = m_root / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        return path;
    }

    static Extension s_extension;
    fs::path m_root;
};

Extension NativeCursorExtension::s_extension;

std::vector<uint8_t> Pixels(int w, int h)
{
    return std::vector<uint8_t>(size_t(w) * size_t(h) * 4, 0x80);
}

TEST_F(NativeCursorExtension, AStartWithoutAWindowIsAcceptedAndShowsNothing)
{
    const int32_t starts = Status().starts;
    EXPECT_EQ(X().preinit(nullptr, 1), 1);
    const NativeCursorTestStatus status = Status();
    EXPECT_EQ(status.starts, starts + 1);
    EXPECT_EQ(status.window, nullptr);
    EXPECT_EQ(status.flag, 1);
    EXPECT_EQ(status.onX11, 0);
    // Cursors are kept and shown all the same.
    const uint64_t handle = FromPixels(Pixels(2, 2), 2, 2, 0);
    ASSERT_NE(handle, 0u);
    EXPECT_TRUE(Show(handle));
    EXPECT_EQ(Status().shown, handle);
    EXPECT_EQ(X().reset(nullptr, 1), 1) << "reset reads no record";
    EXPECT_EQ(Status().shown, 0u);
    EXPECT_TRUE(Destroy(handle));
}

TEST_F(NativeCursorExtension, RecordsItCannotTrustAreRefusedAndMakeNothing)
{
    const std::vector<uint8_t> pixels = Pixels(4, 4);
    const uint64_t address = uint64_t(uintptr_t(pixels.data()));
    const uint64_t live = FromPixels(pixels, 4, 4, 0);
    ASSERT_NE(live, 0u);
    const struct {
        const char* name;
        uint64_t source;
        int32_t size, width, height;
        bool accepted;
    } sources[] = {
        {"4 x 4 in 64 bytes", address, 64, 4, 4, true},
        {"a null address", 0, 64, 4, 4, false},
        {"width 0", address, 64, 0, 4, false},
        {"width -1", address, 64, -1, 4, false},
        {"width 257", address, 1 << 20, 257, 1, false},
        {"height 0", address, 64, 4, 0, false},
        {"height 257", address, 1 << 20, 1, 257, false},
        {"4 x 4 in 63 bytes", address, 63, 4, 4, false},
        {"a negative size", address, -64, 4, 4, false},
        {"256 x 256 in one byte less than it needs", address, 256 * 256 * 4 - 1, 256, 256, false},
    };
    for (const auto& source : sources) {
        SCOPED_TRACE(source.name);
        const int32_t before = Cursors();
        Record create;
        create.U64(source.source).I32(source.size).I32(0).I32(source.width).I32(source.height).I32(0).I32(0).U8(0);
        create.F64(0);
        EXPECT_EQ(X().createFromBuffer(create.Address(), create.Size()), source.accepted ? 1 : 0);
        EXPECT_EQ(Cursors(), before + (source.accepted ? 1 : 0));
        if (source.accepted) {
            EXPECT_TRUE(Destroy(create.Handle()));
        }
        Record add;
        add.U64(live).U64(source.source).I32(source.size).I32(0).I32(source.width).I32(source.height).I32(0).I32(0);
        EXPECT_EQ(X().addFromBuffer(add.Address(), add.Size()), source.accepted ? 1 : 0);
    }
    // Two frames: the one made and the one the accepted record added.
    EXPECT_EQ(FrameCount(live), 2);

    // Records shorter than their fields, or at no address.
    const Record empty = HandleRecord(0);
    EXPECT_EQ(X().createEmpty(nullptr, 8), 0);
    EXPECT_EQ(X().createEmpty(empty.Address(), 7), 0);
    EXPECT_EQ(X().createEmpty(empty.Address(), std::nan("")), 0);
    Record withRate;
    withRate.U64(address).I32(64).I32(0).I32(4).I32(4).I32(0).I32(0).U8(1);
    EXPECT_EQ(X().createFromBuffer(withRate.Address(), withRate.Size()), 0) << "a rate flag without the rate";
    const Record setter = SetterRecord(live, 1);
    EXPECT_EQ(X().setFrame(setter.Address(), 11), 0);
    EXPECT_EQ(X().setRate(nullptr, 12), 0);
    EXPECT_EQ(X().getFrame(setter.Address(), 7), -1);
    EXPECT_TRUE(Destroy(live));
}

TEST_F(NativeCursorExtension, HandlesComeFromItsOwnTableAndUnknownOnesDoNothing)
{
    const Record first = HandleRecord(0);
    const Record second = HandleRecord(0);
    ASSERT_EQ(X().createEmpty(first.Address(), first.Size()), 1);
    ASSERT_EQ(X().createEmpty(second.Address(), second.Size()), 1);
    EXPECT_NE(first.Handle(), 0u);
    EXPECT_NE(second.Handle(), first.Handle());
    EXPECT_LT(first.Handle(), 1u << 20) << "a number of the table, not an address";
    ASSERT_TRUE(Destroy(second.Handle()));

    const std::vector<uint8_t> pixels = Pixels(2, 2);
    const fs::path png = WritePng("one.png", 2, 2);
    for (const uint64_t handle : {second.Handle(), uint64_t(0), uint64_t(123456789), uint64_t(0x0102030405060708)}) {
        SCOPED_TRACE(handle);
        EXPECT_FALSE(Show(handle));
        EXPECT_FALSE(SetFrame(handle, 1));
        EXPECT_FALSE(SetRate(handle, 10));
        EXPECT_FALSE(AddPixels(handle, pixels, 2, 2));
        const Record add = HandleRecord(handle);
        EXPECT_EQ(X().addFromPath(add.Address(), 9, png.c_str()), 0);
        EXPECT_EQ(Frame(handle), -1);
        EXPECT_EQ(Rate(handle), -1);
        EXPECT_FALSE(Destroy(handle));
    }
    EXPECT_TRUE(Destroy(first.Handle()));
}

TEST_F(NativeCursorExtension, RatesAndFramesReadBack)
{
    const std::vector<uint8_t> pixels = Pixels(3, 3);
    // A rate that is no positive finite number gives a still cursor.
    for (const double rate : {0.0, -5.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(rate);
        const uint64_t still = FromPixels(pixels, 3, 3, rate);
        ASSERT_NE(still, 0u);
        ASSERT_TRUE(AddPixels(still, pixels, 3, 3));
        EXPECT_EQ(Rate(still), 0);
        ASSERT_TRUE(Show(still));
        s_now += 10'000'000;
        EXPECT_EQ(Frame(still), 0);
        EXPECT_TRUE(Destroy(still));
    }
    // Without a rate: still as well.
    const uint64_t plain = FromPixels(pixels, 3, 3, 99, false);
    EXPECT_EQ(Rate(plain), 0);
    EXPECT_TRUE(Destroy(plain));

    // Three frames at 10 a second: the frame reached since the cursor was shown or its frame set.
    const uint64_t handle = FromPixels(pixels, 3, 3, 10);
    ASSERT_TRUE(AddPixels(handle, pixels, 3, 3));
    ASSERT_TRUE(AddPixels(handle, pixels, 3, 3));
    EXPECT_EQ(Rate(handle), 10);
    s_now += 1'000'000;
    EXPECT_EQ(Frame(handle), 0) << "not shown yet: its clock has not started";
    ASSERT_TRUE(Show(handle));
    s_now += 250'000;
    EXPECT_EQ(Frame(handle), 2);
    s_now += 100'000;
    EXPECT_EQ(Frame(handle), 0) << "past the last frame it wraps";
    // Out of range frames wrap into the count, either way.
    const struct {
        int32_t set, read;
    } frames[] = {{1, 1}, {5, 2}, {-1, 2}, {-4, 2}, {3, 0}, {std::numeric_limits<int32_t>::min(), 1}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.set);
        ASSERT_TRUE(SetFrame(handle, f.set));
        EXPECT_EQ(Frame(handle), f.read);
    }
    s_now += 100'000;
    EXPECT_EQ(Frame(handle), 2) << "from the frame set, at the rate";
    // A new rate keeps the frame reached and counts on from there.
    ASSERT_TRUE(SetRate(handle, 20));
    EXPECT_EQ(Rate(handle), 20);
    s_now += 50'000;
    EXPECT_EQ(Frame(handle), 0);
    ASSERT_TRUE(SetRate(handle, -20));
    EXPECT_EQ(Rate(handle), 0);
    s_now += 1'000'000;
    EXPECT_EQ(Frame(handle), 0);
    // A cursor without frames stands at frame 0 whatever is set.
    const Record empty = HandleRecord(0);
    ASSERT_EQ(X().createEmpty(empty.Address(), empty.Size()), 1);
    ASSERT_TRUE(SetFrame(empty.Handle(), 7));
    EXPECT_EQ(Frame(empty.Handle()), 0);
    EXPECT_TRUE(Destroy(empty.Handle()));
    EXPECT_TRUE(Destroy(handle));
}

TEST_F(NativeCursorExtension, PngAndX11CursorFilesMakeCursors)
{
    const fs::path png = WritePng("arrow.png", 16, 12);
    EXPECT_EQ(X().checkPath(png.c_str()), 1);
    const uint64_t fromPng = FromFile(png);
    ASSERT_NE(fromPng, 0u);
    EXPECT_EQ(FrameCount(fromPng), 1);
    EXPECT_EQ(Rate(fromPng), 0);

    const fs::path animated = WriteXcursor("busy.cur", 3, 100);
    EXPECT_EQ(X().checkPath(animated.c_str()), 1);
    const uint64_t fromXcursor = FromFile(animated);
    ASSERT_NE(fromXcursor, 0u);
    EXPECT_EQ(FrameCount(fromXcursor), 3) << "all the file's frames";
    EXPECT_EQ(Rate(fromXcursor), 10) << "1000 / the delay of 100 ms";
    // Frames added from a file: all of them, and a PNG's one.
    const Record add = HandleRecord(fromXcursor);
    EXPECT_EQ(X().addFromPath(add.Address(), 9, animated.c_str()), 1);
    EXPECT_EQ(X().addFromPath(add.Address(), 9, png.c_str()), 1);
    EXPECT_EQ(FrameCount(fromXcursor), 7);
    EXPECT_EQ(X().addFromPath(add.Address(), 9, (m_root / "missing.png").c_str()), 0);
    EXPECT_EQ(FrameCount(fromXcursor), 7);

    // Too large a side, in a PNG and in an X11 cursor file, the latter also as a header alone that
    // claims 32767 x 32767 (the library would make its 4 GB of pixels before it read one) and as
    // an image cut short; bytes that are neither kind; no file.
    WriteXcursorHeader("huge.cur", 32767, 32767, 0);
    WriteXcursorHeader("wide.cur", 257, 1, 257 * 4);
    WriteXcursorHeader("short.cur", 16, 16, 16 * 16 * 4 - 1);
    std::ofstream(m_root / "text.png") << "not a picture";
    for (const fs::path& refused : {WritePng("wide.png", 257, 4), m_root / "huge.cur", m_root / "wide.cur",
                                    m_root / "short.cur", m_root / "text.png", m_root / "missing.png"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(X().checkPath(refused.c_str()), 0);
        EXPECT_EQ(FromFile(refused), 0u);
    }
    EXPECT_EQ(X().checkPath(nullptr), 0);
    EXPECT_EQ(X().checkPath(""), 0);
    EXPECT_TRUE(Destroy(fromPng));
    EXPECT_TRUE(Destroy(fromXcursor));
}

TEST_F(NativeCursorExtension, OnlyRegularFilesUpTo16MBAreOpenedAndAFifoIsRefusedAtOnce)
{
    const fs::path fifo = m_root / "cursor.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // No writer will ever come: an open that waited for one would never return.
    EXPECT_EQ(X().checkPath(fifo.c_str()), 0);
    EXPECT_EQ(FromFile(fifo), 0u);
    const fs::path limit = WritePng("limit.png", 4, 4, 16 * 1024 * 1024);
    const fs::path over = WritePng("over.png", 4, 4, 16 * 1024 * 1024 + 1);
    const struct {
        fs::path path;
        double accepted;
    } files[] = {{"/dev/null", 0}, {"/dev/zero", 0}, {m_root, 0}, {limit, 1}, {over, 0}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.path);
        EXPECT_EQ(X().checkPath(file.path.c_str()), file.accepted);
    }
}

} // namespace
