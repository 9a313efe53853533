/*
 * Lists SDL's capture devices, opens one by name and turns its sound into 16-bit mono samples in a
 * ring buffer. alcCaptureOpenDevice accepts only names stored by the latest CaptureDevice_GetList,
 * so the list has to be read first. SDL then calls CaptureCallback with packets, DeliverPacket
 * converts them piece by piece into the ring, and CaptureSamples reads them out. Packets keep
 * coming from open to close; while m_capturing is false they are written as silence.
 */
#include "audio/CaptureDevice.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/Console.h"

namespace {

constexpr size_t kListBytes = 1024;
constexpr uint32_t kOutputRate = 16000;
// One input frame in fixed point with 14 fraction bits, which is why the conversion shifts by 14
// and masks with kStepOne - 1.
constexpr uint32_t kStepOne = 16384;
constexpr uint32_t kPacketFrames = 480;

char s_list[kListBytes];
std::vector<std::string> s_names;
bool s_startedAudio = false;

// Input frames to advance per output sample, in fixed point: 48000 gives 49152, which is exactly 3
// frames, and 44100 gives 45158, about 2.756.
uint32_t StepFor(uint32_t rate)
{
    return uint32_t(double(rate) / double(kOutputRate) * double(kStepOne));
}

void CaptureCallback(void* user, Uint8* stream, int length)
{
    if (length > 0) static_cast<ALCdevice_capture*>(user)->DeliverPacket(stream, uint32_t(length));
}

} // namespace

// Returns a static buffer that the next call overwrites. If SDL audio cannot start, both the list
// and the stored names stay empty, so no device can be opened.
const ALCchar* CaptureDevice_GetList()
{
    std::memset(s_list, 0, sizeof s_list);
    s_names.clear();
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            g_DebugConsole->Output("SDL_InitSubSystem(SDL_INIT_AUDIO) failed: %s\n", SDL_GetError());
            return s_list;
        }
        // Remembers that the subsystem was started here, so that CaptureDevice_Shutdown does not
        // quit one that was already running.
        s_startedAudio = true;
    }
    size_t used = 0;
    const int count = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 1);
        if (name == nullptr) continue;
        const size_t length = std::min<size_t>(std::strlen(name), 1023);
        // The name, its zero and the list's closing zero must fit.
        if (used + length + 2 > kListBytes) {
            g_DebugConsole->Output("out of space for device string %d\n", i);
            break;
        }
        // The zeros come from the memset above: "Mic" and "Line" fill bytes 0 to 3 and 4 to 8 with
        // their zeros, and byte 9 closes the list.
        std::memcpy(s_list + used, name, length);
        used += length + 1;
        s_names.emplace_back(name, length);
    }
    return s_list;
}

void CaptureDevice_Shutdown()
{
    if (s_startedAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s_startedAudio = false;
    s_names.clear();
}

// Returns the number of samples written, or 0 for an unsupported format or too small an output.
// With a position given, consecutive pieces of one stream join without a jump.
uint32_t Capture_ConvertPacket(const uint8_t* data, uint32_t frames, uint32_t channels, uint32_t bits, uint32_t rate,
                               int16_t* out, uint32_t capacity, CaptureStep* position)
{
    // 16-bit mono is copied as it is, without resampling, and the position is not touched.
    if (channels == 1 && bits == 16) {
        if (frames > capacity) return 0;
        std::memcpy(out, data, size_t(frames) * 2);
        return frames;
    }
    if ((channels != 1 && channels != 2) || bits != 32 || rate == 0) return 0;
    const uint32_t step = std::max(StepFor(rate), 1u);
    CaptureStep start;
    CaptureStep& at = position != nullptr ? *position : start;
    uint32_t written = 0, fraction = at.fraction;
    uint64_t i = at.skip;
    // Picks single frames and does not interpolate: a step of 45158 reads frames 0, 2, 5 and so
    // on, as the fraction carries over.
    for (; i < frames;) {
        if (written == capacity) return 0;
        float left = 0.0f, right = 0.0f;
        std::memcpy(&left, data + i * channels * 4, 4);
        if (channels == 2) std::memcpy(&right, data + i * 8 + 4, 4);
        // Stereo is averaged: left 0.5 and right 0 give 8191.75, stored as 8191.
        const float value = channels == 2 ? (left * 32767.0f + right * 32767.0f) * 0.5f : left * 32767.0f;
        // Float samples past full scale would not fit in 16 bits; a NaN sample is silence.
        out[written++] = value == value ? int16_t(std::clamp(std::trunc(value), -32768.0f, 32767.0f)) : int16_t(0);
        fraction += step;
        i += fraction >> 14;
        fraction &= kStepOne - 1;
    }
    // Keeps how far the last step went past this piece. With a step of 3 frames, 481 frames end at
    // 483, so the next piece starts at its frame 2.
    at.skip = i - std::min<uint64_t>(i, frames);
    at.fraction = fraction;
    return written;
}

ALCdevice_capture::~ALCdevice_capture()
{
    CloseCapture();
}

void ALCdevice_capture::OpenCapture(uint32_t, uint32_t bufferSize)
{
    // The endpoint's own rate and channel count (at most two), as 32-bit float; the conversion
    // to 16 kHz mono happens here.
    int index = -1;
    for (size_t i = 0; i < s_names.size(); ++i)
        if (s_names[i] == m_endpoint) index = int(i);
    SDL_AudioSpec native{};
    // An unlisted name or a failed query clears the spec, which then leads to 48000 Hz and two
    // channels.
    if (index < 0 || SDL_GetAudioDeviceSpec(index, 1, &native) != 0) native = SDL_AudioSpec{};
    SDL_AudioSpec want{};
    want.freq = native.freq > 0 ? native.freq : 48000;
    want.channels = Uint8(native.channels == 1 ? 1 : 2);
    want.format = AUDIO_F32SYS;
    want.samples = kPacketFrames;
    want.callback = CaptureCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The size is in bytes, two per sample. The ring exists before the device does, so the
    // callback finds it from the first packet.
    m_ring = std::make_unique<PTRingBuffer>(bufferSize * 2);
    m_rate = uint32_t(want.freq);
    m_channels = want.channels;
    m_bits = 32;
    // Only the frequency may differ from the request; SDL converts the rest, so the channel count
    // and 32 bits set above stay true.
    m_sdlDevice = SDL_OpenAudioDevice(m_endpoint.c_str(), 1, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (m_sdlDevice == 0) {
        g_DebugConsole->Output("SDL_OpenAudioDevice failed for capture: %s\n", SDL_GetError());
        m_ring.reset();
        return;
    }
    m_rate = uint32_t(have.freq);
    // SDL opens the device paused. Starting it only now means no packet is converted with the rate
    // that was merely asked for.
    SDL_PauseAudioDevice(m_sdlDevice, 0);
}

void ALCdevice_capture::OpenWithoutEndpoint(uint32_t rate, uint32_t channels, uint32_t bits, uint32_t bufferSize)
{
    m_ring = std::make_unique<PTRingBuffer>(bufferSize * 2);
    m_rate = rate;
    m_channels = channels;
    m_bits = bits;
}

void ALCdevice_capture::CloseCapture()
{
    // May be called again, as the destructor does after alcCaptureCloseDevice: the handle is 0 by
    // then and nothing is closed twice.
    m_capturing = false;
    // Closing waits for the callback to return, so nothing writes the ring afterwards.
    if (m_sdlDevice != 0) SDL_CloseAudioDevice(m_sdlDevice);
    m_sdlDevice = 0;
}

void ALCdevice_capture::DeliverPacket(const uint8_t* data, uint32_t bytes)
{
    const uint32_t frameBytes = m_channels * m_bits / 8;
    if (frameBytes == 0 || m_ring == nullptr) return;
    if (!(m_channels == 1 && m_bits == 16) && !((m_channels == 1 || m_channels == 2) && m_bits == 32)) {
        g_DebugConsole->Output("Unhandled input format : %d channels, %d bits per sample\n", int(m_channels),
                               int(m_bits));
        return;
    }
    // A piece fits the scratch area, and its samples the output area.
    const uint32_t step = m_bits == 16 ? kStepOne : std::max(StepFor(m_rate), 1u);
    // The most input frames whose samples fit the output: at 48000 this is 2047 * 3 = 6141.
    const uint64_t byOutput = uint64_t(2047) * step / kStepOne;
    const uint32_t pieceFrames = uint32_t(
        std::max<uint64_t>(1, std::min<uint64_t>(sizeof m_scratch / frameBytes, byOutput)));
    uint32_t frames = bytes / frameBytes;
    // Carries the resampling position across the pieces of this packet; each packet starts again
    // at 0.
    CaptureStep position;
    while (frames > 0) {
        const uint32_t n = std::min(frames, pieceFrames);
        const size_t pieceBytes = size_t(n) * frameBytes;
        // Silence goes through the same conversion, so the ring receives as many samples as it
        // would from real input.
        if (m_capturing)
            std::memcpy(m_scratch, data, pieceBytes);
        else
            std::memset(m_scratch, 0, pieceBytes);
        const uint32_t samples = Capture_ConvertPacket(m_scratch, n, m_channels, m_bits, m_rate, m_output,
                                                       uint32_t(std::size(m_output)), &position);
        m_ring->Write(m_output, samples * 2);
        data += pieceBytes;
        frames -= n;
    }
}

void ALCdevice_capture::CaptureSamples(void* buffer, uint32_t samples)
{
    if (m_ring != nullptr) m_ring->Read(buffer, samples * 2);
}

uint32_t ALCdevice_capture::AvailableSamples()
{
    return m_ring != nullptr ? m_ring->Available() / 2 : 0;
}

// The frequency and format arguments have no effect on the capture. A negative buffer size counts
// as 0, and a device that fails to open is deleted before null is returned.
ALCdevice* alcCaptureOpenDevice(const ALCchar* name, uint32_t frequency, ALCenum, ALCsizei bufferSize)
{
    const bool listed = name != nullptr && std::find(s_names.begin(), s_names.end(), name) != s_names.end();
    if (!listed) {
        g_DebugConsole->Output("could not find device %s\n", name ? name : "(null)");
        return nullptr;
    }
    auto* device = new ALCdevice_capture(name);
    device->OpenCapture(frequency, uint32_t(std::max(bufferSize, 0)));
    if (!device->IsOpen()) {
        delete device;
        return nullptr;
    }
    return device;
}

ALCboolean alcCaptureCloseDevice(ALCdevice* device)
{
    if (device == nullptr) return AL_FALSE;
    device->StopCapture();
    device->CloseCapture();
    delete device;
    return AL_TRUE;
}

void alcCaptureStart(ALCdevice* device)
{
    if (device != nullptr) device->StartCapture();
}

void alcCaptureStop(ALCdevice* device)
{
    if (device != nullptr) device->StopCapture();
}

void alcCaptureSamples(ALCdevice* device, void* buffer, ALCsizei samples)
{
    // The count is tested before the cast, which would turn -1 into 4294967295.
    if (device != nullptr && buffer != nullptr && samples > 0) device->CaptureSamples(buffer, uint32_t(samples));
}
