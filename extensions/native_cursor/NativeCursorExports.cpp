// The functions of the native cursor extension, as the game's native cursor scripts call them:
// each but the first two takes the address of the scripts' exchange buffer and the size reserved
// for the call, and reads its record from there (little-endian, no gaps), or writes a new
// cursor's handle into its first 8 bytes. Every export takes and gives doubles and texts (the
// address arrives as the text argument the pointer value gives).
//
// Nothing a script hands over is trusted: a record shorter than its fields, a null address, a
// handle the table does not hold, pixels that a buffer's size does not cover, sides outside 1 to
// 256, a rate that is no positive number, a frame index out of range, a path to anything but a
// regular file of at most 16 MB. Each refusal answers false (0), or -1 from the getters, and
// changes nothing.

#include <SDL.h>

#include <cstring>

#include "CursorImages.h"
#include "NativeCursor.h"
#include "NativeCursorTesting.h"
#include "X11Cursors.h"

#define NATIVE_CURSOR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace native_cursor;

struct State {
    CursorTable cursors;
    X11Cursors screen;
    uint64_t shown = 0;
    const void* window = nullptr;
    double flag = 0;
    int32_t starts = 0;
};

State& TheState()
{
    static State state;
    return state;
}

// A record in the exchange buffer, of the size the call reserved; valid when it has an address
// and holds at least the bytes its fields need.
class Record {
public:
    Record(const char* address, double size, size_t needed)
        : m_data(reinterpret_cast<uint8_t*>(const_cast<char*>(address))),
          m_valid(address != nullptr && size >= double(needed))
    {}
    bool Valid() const { return m_valid; }
    // A smaller record than asked for: reads past it are refused by the caller's needed size.
    bool Holds(double size, size_t needed) const { return m_valid && size >= double(needed); }

    uint8_t U8(size_t at) const { return m_data[at]; }
    int32_t I32(size_t at) const { return Read<int32_t>(at); }
    uint64_t U64(size_t at) const { return Read<uint64_t>(at); }
    double F64(size_t at) const { return Read<double>(at); }
    void WriteU64(size_t at, uint64_t value) const { std::memcpy(m_data + at, &value, sizeof value); }

private:
    template <class T>
    T Read(size_t at) const
    {
        T value;
        std::memcpy(&value, m_data + at, sizeof value);
        return value;
    }

    uint8_t* m_data;
    bool m_valid;
};

constexpr size_t kHandleBytes = 8;
constexpr size_t kSetterBytes = 12;     // handle, signed 32-bit value
constexpr size_t kSourceBytes = 32;     // address, size, position, width, height, hot x, hot y
constexpr size_t kCreateBytes = 33;     // the source, the rate flag
constexpr size_t kCreateRateBytes = 41; // and the rate
constexpr size_t kAddBytes = 40;        // handle, the source

// The pixels a record describes from offset at: a source buffer's address, its size and position
// (the pixels start at the buffer's first byte; the position, which a surface's read leaves after
// them, is not used), the sides and the hot spot. False, no frame, for a null address, a side
// outside 1 to 256, or sides whose pixels the size does not hold.
bool SourceFrame(const Record& record, size_t at, Frame* frame)
{
    const uint64_t address = record.U64(at);
    const int64_t size = record.I32(at + 8);
    const int32_t width = record.I32(at + 16);
    const int32_t height = record.I32(at + 20);
    if (address == 0 || width < 1 || width > kMaxSide || height < 1 || height > kMaxSide) return false;
    if (int64_t(width) * int64_t(height) * 4 > size) return false;
    *frame = FrameFromRgba(reinterpret_cast<const uint8_t*>(uintptr_t(address)), width, height, record.I32(at + 24),
                           record.I32(at + 28));
    return true;
}

bool LoadFile(const char* path, CursorFile* file)
{
    std::vector<uint8_t> bytes;
    return ReadCursorFile(path, &bytes) && DecodeCursorFile(bytes, TheState().screen.NominalSize(), file);
}

// The cursor of the record's handle; null when the record is too short or the handle names none.
Cursor* CursorOf(const Record& record)
{
    return record.Valid() ? TheState().cursors.Find(record.U64(0)) : nullptr;
}

// A new cursor's handle into the record; true.
double Created(const Record& record, Cursor cursor)
{
    record.WriteU64(0, TheState().cursors.Add(std::move(cursor)));
    return 1;
}

// A shown cursor that changed is shown again, its animation from the frame it reached.
void ShowAgainIfShown(const Record& record, Cursor& cursor)
{
    State& state = TheState();
    if (state.shown != record.U64(0)) return;
    Restart(cursor, Now());
    state.screen.Show(cursor, cursor.baseFrame);
}

} // namespace

NATIVE_CURSOR_EXPORT double native_cursor_preinit_raw(const char* window, double flag)
{
    State& state = TheState();
    state.window = window;
    state.flag = flag;
    ++state.starts;
    // A start on a new window shows the default there; the cursors made so far are kept.
    state.shown = 0;
    state.screen.Attach(reinterpret_cast<SDL_Window*>(const_cast<char*>(window)));
    return 1;
}

NATIVE_CURSOR_EXPORT double native_cursor_check_full_path(const char* path)
{
    CursorFile file;
    return LoadFile(path, &file) ? 1 : 0;
}

NATIVE_CURSOR_EXPORT double native_cursor_create_empty_raw(const char* address, double size)
{
    const Record record(address, size, kHandleBytes);
    return record.Valid() ? Created(record, Cursor{}) : 0;
}

NATIVE_CURSOR_EXPORT double native_cursor_create_from_full_path_raw(const char* address, double size, const char* path)
{
    const Record record(address, size, kHandleBytes);
    CursorFile file;
    if (!record.Valid() || !LoadFile(path, &file)) return 0;
    Cursor cursor;
    cursor.frames = std::move(file.frames);
    cursor.rate = StoredRate(file.rate);
    return Created(record, std::move(cursor));
}

NATIVE_CURSOR_EXPORT double native_cursor_create_from_buffer_raw(const char* address, double size)
{
    const Record record(address, size, kCreateBytes);
    if (!record.Valid()) return 0;
    const bool hasRate = record.U8(kSourceBytes) != 0;
    if (hasRate && !record.Holds(size, kCreateRateBytes)) return 0;
    Cursor cursor;
    cursor.frames.resize(1);
    if (!SourceFrame(record, 0, &cursor.frames[0])) return 0;
    cursor.rate = hasRate ? StoredRate(record.F64(kSourceBytes + 1)) : 0;
    return Created(record, std::move(cursor));
}

NATIVE_CURSOR_EXPORT double native_cursor_add_from_full_path_raw(const char* address, double size, const char* path)
{
    const Record record(address, size, kHandleBytes);
    Cursor* cursor = CursorOf(record);
    CursorFile file;
    if (cursor == nullptr || !LoadFile(path, &file)) return 0;
    for (Frame& frame : file.frames) cursor->frames.push_back(std::move(frame));
    ShowAgainIfShown(record, *cursor);
    return 1;
}

NATIVE_CURSOR_EXPORT double native_cursor_add_from_buffer_raw(const char* address, double size)
{
    const Record record(address, size, kAddBytes);
    Cursor* cursor = CursorOf(record);
    Frame frame;
    if (cursor == nullptr || !SourceFrame(record, kHandleBytes, &frame)) return 0;
    cursor->frames.push_back(std::move(frame));
    ShowAgainIfShown(record, *cursor);
    return 1;
}

NATIVE_CURSOR_EXPORT double native_cursor_set_raw(const char* address, double size)
{
    const Record record(address, size, kHandleBytes);
    Cursor* cursor = CursorOf(record);
    if (cursor == nullptr) return 0;
    State& state = TheState();
    state.shown = record.U64(0);
    Restart(*cursor, Now());
    state.screen.Show(*cursor, cursor->baseFrame);
    return 1;
}

NATIVE_CURSOR_EXPORT double native_cursor_reset_raw(const char*, double)
{
    // Nothing is read: the record is the one byte the scripts reserve.
    State& state = TheState();
    state.shown = 0;
    state.screen.Reset();
    return 1;
}

NATIVE_CURSOR_EXPORT double native_cursor_get_frame_raw(const char* address, double size)
{
    const Cursor* cursor = CursorOf(Record(address, size, kHandleBytes));
    return cursor != nullptr ? double(FrameAt(*cursor, Now())) : -1;
}

NATIVE_CURSOR_EXPORT double native_cursor_set_frame_raw(const char* address, double size)
{
    const Record record(address, size, kSetterBytes);
    Cursor* cursor = CursorOf(record);
    if (cursor == nullptr) return 0;
    cursor->baseFrame = WrapFrame(record.I32(kHandleBytes), cursor->frames.size());
    cursor->clockStart = Now();
    cursor->clockRunning = true;
    State& state = TheState();
    if (state.shown == record.U64(0)) state.screen.Show(*cursor, cursor->baseFrame);
    return 1;
}

NATIVE_CURSOR_EXPORT double native_cursor_get_framerate_raw(const char* address, double size)
{
    const Cursor* cursor = CursorOf(Record(address, size, kHandleBytes));
    return cursor != nullptr ? cursor->rate : -1;
}

NATIVE_CURSOR_EXPORT double native_cursor_set_framerate_raw(const char* address, double size)
{
    const Record record(address, size, kSetterBytes);
    Cursor* cursor = CursorOf(record);
    if (cursor == nullptr) return 0;
    // The frames counted so far at the old rate are kept.
    if (cursor->clockRunning) Restart(*cursor, Now());
    cursor->rate = StoredRate(record.I32(kHandleBytes));
    ShowAgainIfShown(record, *cursor);
    return 1;
}

NATIVE_CURSOR_EXPORT double native_cursor_destroy_raw(const char* address, double size)
{
    const Record record(address, size, kHandleBytes);
    if (CursorOf(record) == nullptr) return 0;
    State& state = TheState();
    const uint64_t handle = record.U64(0);
    if (state.shown == handle) {
        state.shown = 0;
        state.screen.Reset();
    }
    state.cursors.Remove(handle);
    return 1;
}

NATIVE_CURSOR_EXPORT void NativeCursor_TestStatus(NativeCursorTestStatus* out)
{
    const State& state = TheState();
    out->window = state.window;
    out->flag = state.flag;
    out->starts = state.starts;
    out->onX11 = state.screen.Attached() ? 1 : 0;
    out->shown = state.shown;
    out->cursors = int32_t(state.cursors.Count());
}

NATIVE_CURSOR_EXPORT void NativeCursor_SetTestClock(NativeCursorTestClock clock)
{
    SetClock(clock);
}
