/*
 * Records the input of each frame into a growing buffer and plays such a recording back in place
 * of live input. Recording starts with a header that holds the random state, appends one block a
 * frame, and on saving fills in the frame count, compresses the buffer and writes it out. Playback
 * reverses this: load, decompress, check the header, restore the random state, then overwrite each
 * frame until the data runs out. InputPlayback_AfterMerge drives both per frame, and the start
 * functions refuse to let one begin while the other is running.
 */
#include "input/InputPlayback.h"

#include <vector>

#include "core/ArgumentGetters.h"
#include "core/Console.h"
#include "core/FunctionTable.h"
#include "core/MemoryManager.h"
#include "core/RValue.h"
#include "core/Random.h"
#include "input/InputState.h"
#include "lib/Buffer.h"
#include "lib/BufferTable.h"
#include "lib/DsMap.h"
#include "lib/LoadSave.h"
#include "net/HttpRequestList.h"

namespace {

// A frame block reads as the trailing bytes' worth of values past this mark: fewer left and
// playback ends.
constexpr int32_t kEndMargin = 16;
// Position, last button and button, then three flags for each button and two for the wheel: 4 + 15
// + 2 = 21 values with five buttons.
constexpr int32_t kDeviceValues = 4 + 3 * kInputButtons + 2;
constexpr int32_t kKeyboardValues = 2 + 3 * kInputKeys + 3;
// Loading refuses other bits, since the flags alone decide how large a frame block is.
constexpr int32_t kAllFlags = kInputPlaybackDevice0 | kInputPlaybackAllDevices | kInputPlaybackKeyboard;

InputPlaybackState s_state;

int DeviceCount(int32_t flags)
{
    // The all-devices flag wins when both device flags are set, so device 0 is never stored twice.
    if ((flags & kInputPlaybackAllDevices) != 0) return kInputDevices;
    return (flags & kInputPlaybackDevice0) != 0 ? 1 : 0;
}

int32_t FrameBlockSize(int32_t flags)
{
    // Must count exactly the values that WriteFrameBlock puts, or each later frame is read from
    // the wrong place. One device and the keyboard, with five buttons and 256 keys, take 21 + 773
    // = 794 values, or 3176 bytes.
    int32_t values = DeviceCount(flags) * kDeviceValues;
    if ((flags & kInputPlaybackKeyboard) != 0) values += kKeyboardValues;
    return values * 4;
}

// Little-endian s32 values gathered before one write into the buffer.
class ValueWriter {
public:
    void Put(int32_t value)
    {
        const uint32_t v = uint32_t(value);
        for (int shift = 0; shift < 32; shift += 8) m_bytes.push_back(uint8_t(v >> shift));
    }
    void WriteTo(Buffer_Standard& buffer) { buffer.WriteBytes(m_bytes.data(), 1, int32_t(m_bytes.size())); }

private:
    std::vector<uint8_t> m_bytes;
};

// Reads back what ValueWriter put. It doesn't check for the end, so the caller must make sure
// enough bytes are there.
class ValueReader {
public:
    explicit ValueReader(const uint8_t* bytes) : m_at(bytes) {}
    int32_t Get()
    {
        const uint32_t v = uint32_t(m_at[0]) | uint32_t(m_at[1]) << 8 | uint32_t(m_at[2]) << 16 |
                           uint32_t(m_at[3]) << 24;
        m_at += 4;
        return int32_t(v);
    }
    // Flags take four bytes in the file. Bringing them to 0 or 1 matters because the any-key flags
    // are later used as event subtypes.
    uint8_t Flag() { return Get() != 0 ? 1 : 0; }

private:
    const uint8_t* m_at;
};

// The order here is the file format. ReadFrameBlock has to follow it value by value, and a change
// to either needs a new kInputPlaybackVersion so that older recordings are refused.
void WriteFrameBlock(int32_t flags, const IOFrameInput& f, ValueWriter& w)
{
    for (int d = 0; d < DeviceCount(flags); ++d) {
        w.Put(f.deviceX[d]);
        w.Put(f.deviceY[d]);
        w.Put(f.lastButton[d]);
        w.Put(f.button[d]);
        for (int b = 0; b < kInputButtons; ++b) {
            w.Put(f.buttonHeld[d][b]);
            w.Put(f.buttonReleased[d][b]);
            w.Put(f.buttonPressed[d][b]);
        }
        w.Put(f.wheelUp[d]);
        w.Put(f.wheelDown[d]);
    }
    if ((flags & kInputPlaybackKeyboard) == 0) return;
    w.Put(f.lastKey);
    w.Put(f.currentKey);
    for (int k = 0; k < kInputKeys; ++k) {
        w.Put(f.keyHeld[k]);
        w.Put(f.keyReleased[k]);
        w.Put(f.keyPressed[k]);
    }
    w.Put(f.anyKeyPressed);
    w.Put(f.anyKeyReleased);
    w.Put(f.anyKeyHeld);
}

// Overwrites only the members the flags cover. Anything else in the frame, such as the typed text,
// keeps its live value.
void ReadFrameBlock(int32_t flags, ValueReader& r, IOFrameInput* f)
{
    for (int d = 0; d < DeviceCount(flags); ++d) {
        f->deviceX[d] = r.Get();
        f->deviceY[d] = r.Get();
        f->lastButton[d] = r.Get();
        f->button[d] = r.Get();
        for (int b = 0; b < kInputButtons; ++b) {
            f->buttonHeld[d][b] = r.Flag();
            f->buttonReleased[d][b] = r.Flag();
            f->buttonPressed[d][b] = r.Flag();
        }
        f->wheelUp[d] = r.Flag();
        f->wheelDown[d] = r.Flag();
    }
    if ((flags & kInputPlaybackKeyboard) == 0) return;
    f->lastKey = r.Get();
    f->currentKey = r.Get();
    for (int k = 0; k < kInputKeys; ++k) {
        f->keyHeld[k] = r.Flag();
        f->keyReleased[k] = r.Flag();
        f->keyPressed[k] = r.Flag();
    }
    f->anyKeyPressed = r.Flag();
    f->anyKeyReleased = r.Flag();
    f->anyKeyHeld = r.Flag();
}

// version, seed, index, 16 state words, reserved, frame count, flags.
constexpr int32_t kHeaderValues = 3 + 16 + 3;

// Also called when nothing is loaded, so BufferTable_Free may get -1 here. The flags, frame count
// and description stay in the state.
void StopPlaying(InputPlaybackState& state)
{
    state.playing = false;
    BufferTable_Free(state.playBuffer);
    state.playBuffer = -1;
    state.playSize = 0;
}

// Failure paths pass null here as well when no block was returned.
void FreeBlock(uint8_t* block)
{
    MemoryManager::Free(block);
}

TWL_BUILTIN(F_RecordInputPlayback)
{
    InputPlayback_StartRecording(s_state, PTGetInt32(args, 0));
}

TWL_BUILTIN(F_SaveInputPlayback)
{
    InputPlayback_SaveRecording(s_state, PTGetString(args, 0));
}

TWL_BUILTIN(F_InputPlayback)
{
    if (InputPlayback_Load(s_state, PTGetString(args, 0))) InputPlayback_Start(s_state);
}

const BuiltinFunctionRow kPlaybackFunctions[] = {
    {"qarv_record_input_playback", F_RecordInputPlayback, 1, 0},
    {"qarv_save_input_playback", F_SaveInputPlayback, 1, 0},
    {"qarv_input_playback", F_InputPlayback, 1, 0},
};

} // namespace

InputPlaybackState& InputPlayback_State()
{
    return s_state;
}

void InputPlayback_StartRecording(InputPlaybackState& state, int32_t flags)
{
    if (state.playing) {
        g_DebugConsole->Output("Input already playing back, can't record\n");
        return;
    }
    if (state.recording) {
        g_DebugConsole->Output("Input already recording, can't record\n");
        return;
    }
    // A save that can't compress ends the recording but keeps its buffer. Starting anew is then
    // refused, so those frames aren't lost.
    if (state.recordBuffer >= 0) {
        g_DebugConsole->Output("Record buffer already set, can't record\n");
        return;
    }
    state.recordBuffer = CreateBuffer(1024, BUFFER_GROW, 1);
    Buffer_Standard* buffer = GetIBuffer(state.recordBuffer);
    if (buffer == nullptr) return;
    state.recording = true;
    state.flags = flags;
    state.frameCount = 0;

    RandomState random;
    // Playback restores this state, so the game draws the same random numbers from the same
    // starting point.
    Random_SaveState(random);
    ValueWriter w;
    w.Put(kInputPlaybackVersion);
    w.Put(int32_t(random.seed));
    w.Put(int32_t(random.index));
    for (uint32_t word : random.state) w.Put(int32_t(word));
    w.Put(0);
    w.WriteTo(*buffer);
    // Seek(1, 0) moves by nothing and returns the current position. Twenty values come before it,
    // so the count lies at byte 80 and the flags at 84.
    state.countOffset = buffer->Seek(1, 0);
    ValueWriter rest;
    // A placeholder, since the number of frames is known only when the recording is saved.
    rest.Put(0);
    rest.Put(flags);
    rest.WriteTo(*buffer);
    buffer->WriteString(state.hasDescription ? state.description.c_str() : nullptr);
}

void InputPlayback_RecordFrame(InputPlaybackState& state, const IOFrameInput& frame)
{
    if (!state.recording) {
        g_DebugConsole->Output("Not recording, can't record frame\n");
        return;
    }
    Buffer_Standard* buffer = GetIBuffer(state.recordBuffer);
    if (buffer == nullptr) {
        g_DebugConsole->Output("Unable to find RecordBuffer, can't record frame\n");
        return;
    }
    // Counted only once the buffer is found, so the header never promises a frame that had nowhere
    // to go.
    ++state.frameCount;
    ValueWriter w;
    WriteFrameBlock(state.flags, frame, w);
    w.WriteTo(*buffer);
}

void InputPlayback_SaveRecording(InputPlaybackState& state, const char* path)
{
    // Recording ends whether or not the save succeeds.
    state.recording = false;
    Buffer_Standard* buffer = state.recordBuffer >= 0 ? GetIBuffer(state.recordBuffer) : nullptr;
    if (buffer == nullptr) {
        g_DebugConsole->Output("Unable to find RecordBuffer, can't save recording\n");
        return;
    }
    const int32_t end = buffer->Seek(1, 0);
    // Goes back to overwrite the placeholder with the real count. The position then returns to the
    // end, because a second attempt after a failed compression takes its length from there.
    buffer->Seek(0, state.countOffset);
    ValueWriter count;
    count.Put(state.frameCount);
    count.WriteTo(*buffer);
    buffer->Seek(0, end);
    int32_t size = 0;
    uint8_t* compressed = buffer->Compress(0, end, &size);
    if (compressed == nullptr || size <= 0) {
        FreeBlock(compressed);
        g_DebugConsole->Output("Unable to Compress buffer\n");
        return;
    }
    if (!LoadSave_WriteSaveFile(path, compressed, size))
        g_DebugConsole->Output("Unable to write input playback %s\n", path);
    FreeBlock(compressed);
    // The recording is dropped even if the file couldn't be written; only a compression failure
    // keeps it for another try.
    BufferTable_Free(state.recordBuffer);
    state.recordBuffer = -1;
}

bool InputPlayback_Load(InputPlaybackState& state, const char* path)
{
    int64_t size = 0;
    uint8_t* file = LoadSave_ReadBundleFile(path, &size);
    // A file in the game's bundle takes precedence over one of the same name in the save area.
    if (file == nullptr) file = LoadSave_ReadSaveFile(path, &size);
    // Buffers hold their size as int32_t, so a larger file is refused before the cast below could
    // cut it.
    if (file == nullptr || size <= 0 || size > INT32_MAX) {
        FreeBlock(file);
        g_DebugConsole->Output("Unable to load file unable to playback input %s\n", path);
        StopPlaying(state);
        return false;
    }
    int32_t dataSize = 0;
    uint8_t* data = nullptr;
    {
        // The inner scope destroys this buffer, and with it the view of the compressed bytes,
        // before the unpacked data is handed on.
        Buffer_Standard compressed(file, int32_t(size), BUFFER_FIXED, 1, true);
        compressed.RaiseUsedSize(size);
        data = compressed.Decompress(&dataSize);
    }
    if (data == nullptr) {
        g_DebugConsole->Output("Unable to decompress input playback %s\n", path);
        StopPlaying(state);
        return false;
    }
    return InputPlayback_LoadData(state, data, dataSize);
}

// Takes over data: it is freed here if no buffer can be made, and otherwise goes with the buffer.
// An earlier playback stops even if the new data is then refused, but the other state changes only
// after all checks have passed.
bool InputPlayback_LoadData(InputPlaybackState& state, uint8_t* data, int32_t size)
{
    StopPlaying(state);
    const int32_t index = CreateBufferFromData(data, size, true, BUFFER_FIXED, 1);
    Buffer_Standard* buffer = GetIBuffer(index);
    if (buffer == nullptr) {
        FreeBlock(data);
        return false;
    }
    auto refuse = [&](const char* why) {
        g_DebugConsole->Output("Input playback refused: %s\n", why);
        BufferTable_Free(index);
        return false;
    };
    // Checked first, because the header below is read as one fixed block of 88 bytes.
    if (size < kHeaderValues * 4) return refuse("the header is cut short");
    uint8_t header[kHeaderValues * 4];
    buffer->ReadBytes(header, 1, sizeof header);
    ValueReader r(header);
    const int32_t version = r.Get();
    if (version != kInputPlaybackVersion) {
        g_DebugConsole->Output("Version mismatch in input playback %d to %d \n", version, kInputPlaybackVersion);
        BufferTable_Free(index);
        return false;
    }
    RandomState random;
    random.seed = uint32_t(r.Get());
    random.index = uint32_t(r.Get());
    for (uint32_t& word : random.state) word = uint32_t(r.Get());
    r.Get(); // reserved
    const int32_t frameCount = r.Get();
    const int32_t flags = r.Get();
    // The index selects one of the 16 state words. It is unsigned, so a stored -1 becomes a huge
    // number and this one test catches it too.
    if (random.index > 15) return refuse("the random state is damaged");
    if (frameCount < 0) return refuse("the frame count is negative");
    if ((flags & ~kAllFlags) != 0) return refuse("unknown flags");
    // Reading the description also moves the buffer to the first frame block, where playback
    // begins.
    char* description = buffer->ReadString();
    if (description == nullptr) return refuse("the description is missing");

    // The generator is set at loading, not in InputPlayback_Start. Random draws made between the
    // two calls would put the replay out of step.
    Random_RestoreState(random);
    state.frameCount = frameCount;
    state.flags = flags;
    state.description = description;
    state.hasDescription = true;
    MemoryManager::Free(description);
    state.playBuffer = index;
    // The whole size with the header, since it is compared with positions counted from the start
    // of the buffer.
    state.playSize = size;
    g_DebugConsole->Output("Found input playback of %d frames \n", frameCount);
    return true;
}

void InputPlayback_Start(InputPlaybackState& state)
{
    if (state.playing) {
        g_DebugConsole->Output("Input already playing back\n");
        return;
    }
    if (state.recording) {
        g_DebugConsole->Output("Input already recording, can't playback\n");
        return;
    }
    // Nothing loaded: playback stays off without a message.
    if (state.playBuffer < 0) return;
    state.playing = true;
}

void InputPlayback_PlayFrame(InputPlaybackState& state, IOFrameInput* frame)
{
    if (state.recording) {
        g_DebugConsole->Output("Recording, can't playback frame\n");
        return;
    }
    Buffer_Standard* buffer = state.playBuffer >= 0 ? GetIBuffer(state.playBuffer) : nullptr;
    if (buffer == nullptr) {
        g_DebugConsole->Output("Unable to find PlayBuffer, can't playback frame\n");
        return;
    }
    const int32_t at = buffer->Seek(1, 0);
    const int32_t blockSize = FrameBlockSize(state.flags);
    // Blocks that hold nothing would never use the data up: such a recording ends at once.
    if (blockSize == 0 || at >= state.playSize - kEndMargin || int64_t(at) + blockSize > state.playSize) {
        g_DebugConsole->Output("Ending playback as we have reached the end of the buffer %d\n", state.playSize);
        // Follows the message, which still needs playSize, and comes before the event request, so
        // playback is already off when the game hears of it. The frame of this step keeps its live
        // input.
        StopPlaying(state);
        Async_CreateEventRequest(CreateDsMap(1, "type", 0.0, "ReplayPlaybackStopped"), kInputPlaybackStoppedEvent);
        return;
    }
    std::vector<uint8_t> block(size_t(blockSize) + 1);
    buffer->ReadBytes(block.data(), 1, blockSize);
    ValueReader r(block.data());
    ReadFrameBlock(state.flags, r, frame);
}

void InputPlayback_AfterMerge(IOFrameInput* frame)
{
    // Recording only reads the frame; playing writes into it.
    if (s_state.recording)
        InputPlayback_RecordFrame(s_state, *frame);
    else if (s_state.playing)
        InputPlayback_PlayFrame(s_state, frame);
}

void InputPlayback_Reset()
{
    // Both buffers are freed before the state is replaced, because the assignment drops their
    // indices and they could no longer be found.
    BufferTable_Free(s_state.recordBuffer);
    BufferTable_Free(s_state.playBuffer);
    s_state = InputPlaybackState{};
}

void RegisterInputPlaybackFunctions()
{
    Function_AddTable(kPlaybackFunctions);
}
