#pragma once
// Capture devices: the list of capture endpoints that alcGetString hands out, the capture device
// (an SDL capture device opened as 32-bit float at its own rate and channel count) with its ring
// buffer, and the conversion of every packet to 16 kHz mono 16-bit samples.
//
// The endpoint's callback runs on its own thread (the capture thread): it converts each packet
// and writes the ring; the game thread reads the ring through alcCaptureSamples and
// alcGetIntegerv. While capture is stopped the thread still writes, silence.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "audio/ALCdevice.h"
#include "audio/PTOpenAL.h"
#include "audio/RingBuffer.h"

// The endpoint names one after the other, each ending in a zero byte, the list ending in an
// empty name (at most 1,024 bytes). Rebuilt on every call; valid until the next one.
const ALCchar* CaptureDevice_GetList();
// Gives back the SDL audio subsystem the list started, if it did.
void CaptureDevice_Shutdown();

// Where the nearest-sample step stands between the pieces of one packet: frames to skip at the
// start of the next piece and the step's fraction.
struct CaptureStep {
    uint64_t skip = 0;
    uint32_t fraction = 0;
};

// Converts one packet of frames (1 or 2 channels of 32-bit float, or 1 of 16-bit) to 16 kHz mono
// by the nearest-sample step, a stereo frame giving the mean of its channels; a piece of a packet
// goes on from where the step stands. The samples written; 0 when they would pass the capacity
// or the layout is not handled.
uint32_t Capture_ConvertPacket(const uint8_t* data, uint32_t frames, uint32_t channels, uint32_t bits, uint32_t rate,
                               int16_t* out, uint32_t capacity, CaptureStep* step = nullptr);

class ALCdevice_capture final : public ALCdevice_struct {
public:
    explicit ALCdevice_capture(const char* endpoint) : m_endpoint(endpoint) {}
    ~ALCdevice_capture() override;

    // Opens the endpoint and starts delivering; the ring holds bufferSize frames of 16 kHz mono.
    void OpenCapture(uint32_t frequency, uint32_t bufferSize) override;
    void CloseCapture() override;
    void StartCapture() override { m_capturing = true; }
    void StopCapture() override { m_capturing = false; }
    void CaptureSamples(void* buffer, uint32_t samples) override;
    uint32_t AvailableSamples() override;
    bool IsOpen() const { return m_ring != nullptr; }

    // Sets the endpoint's layout and makes the ring without an endpoint (tests feed packets).
    void OpenWithoutEndpoint(uint32_t rate, uint32_t channels, uint32_t bits, uint32_t bufferSize);
    // One packet as the endpoint delivered it: converted in pieces that fit the scratch and
    // output areas, silence while capture is stopped, written to the ring.
    void DeliverPacket(const uint8_t* data, uint32_t bytes);

    uint32_t CaptureRate() const { return m_rate; }
    uint32_t CaptureChannels() const { return m_channels; }

private:
    std::string m_endpoint;
    uint32_t m_sdlDevice = 0;
    std::unique_ptr<PTRingBuffer> m_ring;
    uint32_t m_rate = 16000;
    uint32_t m_channels = 1;
    uint32_t m_bits = 32;
    std::atomic<bool> m_capturing{false};
    uint8_t m_scratch[8192] = {};
    int16_t m_output[2048] = {};
};

// The capture side of the device layer. A name not in the last list opens nothing.
ALCdevice* alcCaptureOpenDevice(const ALCchar* name, uint32_t frequency, ALCenum format, ALCsizei bufferSize);
// Stops and closes the device and frees it.
ALCboolean alcCaptureCloseDevice(ALCdevice* device);
void alcCaptureStart(ALCdevice* device);
void alcCaptureStop(ALCdevice* device);
// Reads up to samples 16-bit samples (fewer when fewer are waiting).
void alcCaptureSamples(ALCdevice* device, void* buffer, ALCsizei samples);
