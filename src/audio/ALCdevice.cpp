/*
 * Opens and closes output devices and holds the single default device and context. Opening tries
 * each back end in table order through the same sequence of open, panning setup, resume and start,
 * and falls back to the null device when none gets through without an error. The default pair is
 * built on top of that and kept in file statics, which closing clears.
 */
#include "audio/ALCdevice.h"

#include <memory>

#include "audio/ALu.h"
#include "audio/CaptureDevice.h"
#include "audio/null/ALCdevice_null.h"
#include "audio/sdl/ALCdevice_sdl.h"
#include "core/Console.h"

namespace {

// Output back ends, tried in order; the null device stands behind them all.
struct OutputBackEnd {
    const char* name;
    std::unique_ptr<ALCdevice_struct> (*create)();
};

constexpr OutputBackEnd kOutputBackEnds[] = {
    {"sdl", [] { return std::unique_ptr<ALCdevice_struct>(new ALCdevice_sdl()); }},
};

// Runs the opening steps, stopping at the first that reports an error.
bool OpenAndStart(ALCdevice_struct& device)
{
    // Reading the error also clears it, so one left by earlier calls cannot make this device look
    // failed.
    alGetError();
    device.OpenPlayback("null");
    if (alGetError() != AL_NO_ERROR) return false;
    // Needs the format settled by opening, and must fill the panning table before playback starts
    // and the mixer reads it.
    aluInitPanning(&device);
    if (alGetError() != AL_NO_ERROR) return false;
    device.ResumeOutput();
    if (alGetError() != AL_NO_ERROR) return false;
    device.StartPlayback();
    return alGetError() == AL_NO_ERROR;
}

// What OpenDefaultAudioDevice made; game thread only.
bool s_defaultOpened = false;
ALCdevice* s_defaultDevice = nullptr;
ALCcontext* s_defaultContext = nullptr;

} // namespace

ALCdevice* alcOpenDevice()
{
    for (const OutputBackEnd& backEnd : kOutputBackEnds) {
        std::unique_ptr<ALCdevice_struct> device = backEnd.create();
        // Ownership passes to the caller as a raw pointer, which alcCloseDevice later deletes.
        if (OpenAndStart(*device)) return device.release();
        // A half-opened device is stopped and closed by its destructor.
    }
    g_RunnerLogConsole->Output("Could not initialize audio output device.  Falling back to use dummy output.\n");
    auto device = std::make_unique<ALCdevice_null>();
    // No errors are checked on this path, so the caller gets a non-null device whatever happened
    // before.
    device->OpenPlayback("null");
    aluInitPanning(device.get());
    device->ResumeOutput();
    device->StartPlayback();
    return device.release();
}

ALCboolean alcCloseDevice(ALCdevice* device)
{
    if (!device) return AL_FALSE;
    device->StopPlayback();
    device->SuspendOutput();
    delete device;
    return AL_TRUE;
}

const ALCchar* alcGetString(ALCdevice* device, ALCenum param)
{
    switch (param) {
    case ALC_DEVICE_SPECIFIER:
        return device ? "PTOpenAL Device" : nullptr;
    case ALC_CAPTURE_DEVICE_SPECIFIER:
        if (!device) return CaptureDevice_GetList();
        g_DebugConsole->Output("PTOpenAl alcGetString currently does not support getting the name of a device\n");
        return nullptr;
    default:
        g_DebugConsole->Output("PTOpenAl alcGetString currently does not support parameter %d\n", param);
        return nullptr;
    }
}

void alcGetIntegerv(ALCdevice* device, ALCenum param, ALCsizei size, ALCint* values)
{
    if (param != ALC_CAPTURE_SAMPLES) {
        g_DebugConsole->Output("PTOpenAl alcGetIntegerv currently does not support parameter %d\n", param);
        return;
    }
    // A null device reports 0 samples, as does one that keeps the base class's AvailableSamples;
    // with no room in values nothing is written.
    if (values && size >= 1) values[0] = device ? ALCint(device->AvailableSamples()) : 0;
}

bool OpenDefaultAudioDevice(void* a, void* b)
{
    if (s_defaultOpened) return false;
    if ((a == nullptr) != (b == nullptr)) return false;
    ALCdevice* device = alcOpenDevice();
    ALCcontext* context = alcCreateContext(device);
    if (!context) {
        // The opened flag is still false here, so a later call may try again.
        alcCloseDevice(device);
        return false;
    }
    alcMakeContextCurrent(context);
    s_defaultDevice = device;
    s_defaultContext = context;
    s_defaultOpened = true;
    return true;
}

void CloseDefaultAudioDevice()
{
    if (s_defaultDevice) alcCloseDevice(s_defaultDevice);
    if (s_defaultContext) alcDestroyContext(s_defaultContext);
    // Cleared pointers make a second close do nothing.
    s_defaultDevice = nullptr;
    s_defaultContext = nullptr;
}

void alcInitHook()
{}
