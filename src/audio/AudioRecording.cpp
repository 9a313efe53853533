/*
 * Gives scripts numbers for capture devices and for open captures, kept in two tables that are
 * linked by device name rather than by index. Enumeration has to fill the device table before an
 * information query or a start can find anything. A start opens a capture and returns its slot as
 * the recorder number, the tick moves captured samples into new script buffers and posts them as
 * events, and a stop or the final free closes the capture.
 */
#include "audio/AudioRecording.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioMain.h"
#include "audio/AudioServices.h"
#include "audio/CaptureDevice.h"
#include "core/Console.h"
#include "lib/Buffer.h"
#include "lib/BufferTable.h"
#include "lib/DsMap.h"

namespace {

constexpr uint32_t kRecordRate = 16000;
// Two seconds of sound at 16000 frames a second, so the ring can bridge that long a gap between
// ticks.
constexpr int32_t kCaptureFrames = 32000;
constexpr int32_t kBufferFast = 3;

struct SRecordingDevice {
    std::string name;
};

// An open capture. The record has no destructor that closes its device, so whoever empties a slot
// has to close the device first.
struct SRecordingInfo {
    uint32_t sampleRate = kRecordRate;
    uint32_t format = AL_FORMAT_MONO16;
    std::string deviceName;
    bool recording = false;
    ALCdevice* device = nullptr;
};

std::vector<std::unique_ptr<SRecordingDevice>> s_devices;
// The slot index is the recorder number. A stop empties its slot without erasing it, so the
// numbers of the other recorders stay valid.
std::vector<std::unique_ptr<SRecordingInfo>> s_recorders;

int32_t DeviceCount()
{
    return int32_t(s_devices.size());
}

// Each built-in words its two failures in its own way: an index past the list, and an index of
// the list's end or of a device that has gone.
const SRecordingDevice* FindDevice(int32_t device, const char* function, const char* outOfRange, const char* gone)
{
    // With two devices listed, -1 and 3 get the first wording and 2, the end of the list, gets the
    // second.
    if (device < 0 || device > DeviceCount()) {
        g_DebugConsole->Output("%s: device %d %s\n", function, device, outOfRange);
        return nullptr;
    }
    if (device == DeviceCount() || s_devices[size_t(device)] == nullptr) {
        g_DebugConsole->Output("%s: device %d %s\n", function, device, gone);
        return nullptr;
    }
    return s_devices[size_t(device)].get();
}

} // namespace

int32_t Audio_EnumerateRecorders()
{
    // Running captures survive this because each recorder keeps its own copy of the device name.
    // Pointers from FindDevice do not.
    s_devices.clear();
    const ALCchar* list = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    // The list is a run of names, each ended by a NUL, with an empty name after the last. A null
    // list gives no devices.
    for (const char* name = list; name != nullptr && *name != '\0'; name += std::strlen(name) + 1)
        s_devices.push_back(std::make_unique<SRecordingDevice>(SRecordingDevice{name}));
    return DeviceCount();
}

int32_t Audio_GetRecorderInfo(int32_t device)
{
    const SRecordingDevice* found = FindDevice(device, "audio_get_recorder_info", "not available",
                                               "no longer attached");
    if (found == nullptr) return -1;
    return CreateDsMap(5, "name", 0.0, found->name.c_str(), "index", double(device), nullptr, "data_format", 4.0,
                       nullptr, "sample_rate", double(kRecordRate), nullptr, "channels", 0.0, nullptr);
}

int32_t Audio_StartRecording(int32_t device)
{
    const SRecordingDevice* found = FindDevice(device, "audio_start_recording", "out of range", "not available");
    if (found == nullptr) return -1;
    const std::string& name = found->name;
    SRecordingInfo* recorder = nullptr;
    // Matched by name because a new enumeration may have moved the device to another index while
    // its capture was still running.
    for (auto& entry : s_recorders)
        if (entry != nullptr && entry->deviceName == name) {
            recorder = entry.get();
            break;
        }
    if (recorder != nullptr && recorder->recording) {
        g_DebugConsole->Output("audio_start_recording: device %d already recording\n", device);
        return -1;
    }
    if (recorder == nullptr) {
        // The first empty slot is reused: with recorders 0, 1 and 2 open and 1 stopped, the next
        // start returns 1.
        auto slot = std::find(s_recorders.begin(), s_recorders.end(), nullptr);
        if (slot == s_recorders.end()) slot = s_recorders.insert(s_recorders.end(), nullptr);
        ALCdevice* capture = alcCaptureOpenDevice(name.c_str(), kRecordRate, AL_FORMAT_MONO16, kCaptureFrames);
        Audio_CheckError("alcCaptureOpenDevice");
        // A slot just appended stays empty after a failure. The tick, the stop and the free all
        // pass over empty slots, and the next start fills it.
        if (capture == nullptr) {
            g_DebugConsole->Output("audio_start_recording : Unable to open recording device '%s'\n", name.c_str());
            return -1;
        }
        *slot = std::make_unique<SRecordingInfo>();
        recorder = slot->get();
        recorder->deviceName = name;
        recorder->device = capture;
    }
    alcCaptureStart(recorder->device);
    Audio_CheckError("alcCaptureStart");
    recorder->recording = true;
    // The recorder may be an old entry or a new one, so its number is looked up from its address.
    for (size_t i = 0; i < s_recorders.size(); ++i)
        if (s_recorders[i].get() == recorder) return int32_t(i);
    g_DebugConsole->Output("audio_start_recording: error finding recording device\n");
    return -1;
}

int32_t Audio_StopRecording(int32_t recorder)
{
    // A negative number, one past the end and an emptied slot all end as null and get the same
    // refusal.
    SRecordingInfo* record = recorder >= 0 && size_t(recorder) < s_recorders.size()
                                 ? s_recorders[size_t(recorder)].get()
                                 : nullptr;
    if (record == nullptr || !record->recording) {
        g_DebugConsole->Output("audio_stop_recording : recorder %d is not currently recording\n", recorder);
        return -1;
    }
    // The device is stopped and closed while the record still holds its pointer, since the reset
    // below drops the last copy of it.
    alcCaptureStop(record->device);
    alcCaptureCloseDevice(record->device);
    s_recorders[size_t(recorder)].reset();
    return 0;
}

void Audio_TickRecorders()
{
    for (size_t r = 0; r < s_recorders.size(); ++r) {
        SRecordingInfo* recorder = s_recorders[r].get();
        if (recorder == nullptr || !recorder->recording) continue;
        // Stays negative if the query writes nothing, and then fails the threshold test below.
        ALCint frames = -1;
        alcGetIntegerv(recorder->device, ALC_CAPTURE_SAMPLES, 1, &frames);
        // At 16000 Hz, 1600 frames are exactly a tenth of a second and still wait. 1601 frames are
        // delivered, as 3202 bytes.
        if (!(float(frames) / float(recorder->sampleRate) > 0.1f)) continue;
        const int32_t buffer = CreateBuffer(frames * 2, kBufferFast, 0);
        Buffer_Standard* script = GetIBuffer(buffer);
        // Nothing has been taken from the ring yet, so the samples are still there for the next
        // tick.
        if (script == nullptr) continue;
        alcCaptureSamples(recorder->device, script->m_data, frames);
        // The samples were written straight into the buffer's memory, so its used size has to be
        // set by hand, never above its real size.
        script->m_usedSize = std::min(frames * 2, script->m_size);
        const int32_t map = CreateDsMap(3, "buffer_id", double(buffer), nullptr, "channel_index", double(r), nullptr,
                                        "data_len", double(frames * 2), nullptr);
        // The buffer does not outlive the event, so a script that wants to keep the samples has to
        // copy them while handling it.
        Audio_Services().postEventWithBuffer(map, buffer, AUDIO_RECORDING_EVENT);
    }
}

void Audio_FreeRecorders()
{
    for (auto& recorder : s_recorders)
        if (recorder != nullptr) alcCaptureCloseDevice(recorder->device);
    s_recorders.clear();
    s_devices.clear();
    // Comes last, once every capture still open has been closed above.
    CaptureDevice_Shutdown();
}
