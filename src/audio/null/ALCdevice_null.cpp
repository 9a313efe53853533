#include "audio/null/ALCdevice_null.h"

#include <algorithm>
#include <exception>

#include "audio/ALu.h"
#include "core/Console.h"
#include "platform/Clock.h"

namespace {

constexpr int64_t kMicrosecondsPerSecond = 1'000'000;
// The longest the thread sleeps at once, so that a stop request is seen soon.
constexpr int64_t kLongestSleepMicroseconds = 10'000;

} // namespace

ALCdevice_null::~ALCdevice_null()
{
    StopPlayback();
    m_thread.Join();
}

void ALCdevice_null::StartPlayback()
{
    if (m_thread.m_joinable) return;
    m_thread.m_stopRequested = false;
    m_thread.Start(&ALCdevice_null::ThreadMain, reinterpret_cast<uintptr_t>(this), "ALCdevice_null thread",
                   kThreadPriorityNormal);
}

void ALCdevice_null::StopPlayback()
{
    MutexGuard guard(m_thread.m_termMutex);
    m_thread.m_stopRequested = true;
}

bool ALCdevice_null::QuitRequested()
{
    MutexGuard guard(m_thread.m_termMutex);
    return m_thread.m_stopRequested;
}

int ALCdevice_null::ThreadMain(Thread* thread)
{
    auto* device = reinterpret_cast<ALCdevice_null*>(uintptr_t(thread->m_argument));
    // Nothing may escape into the thread's C entry; a failed mix ends the thread and sources
    // stop advancing, as when a hardware device stops.
    try {
        device->Run();
    } catch (const std::exception& e) {
        g_DebugConsole->Output("ALCdevice_null thread stopped: %s\n", e.what());
        return 1;
    } catch (...) {
        g_DebugConsole->Output("ALCdevice_null thread stopped\n");
        return 1;
    }
    return 0;
}

void ALCdevice_null::Run()
{
    const uint32_t frameBytes = aluBytesFromFormat(ALenum(m_format)) * aluChannelsFromFormat(ALenum(m_format));
    m_mixBuffer.assign(size_t(frameBytes) * m_updateSize, 0);
    const int64_t blockMicroseconds = int64_t(m_updateSize) * kMicrosecondsPerSecond / m_frequency;

    int64_t start = Clock_Microseconds();
    while (!QuitRequested()) {
        int64_t due = (Clock_Microseconds() - start) * m_frequency / kMicrosecondsPerSecond;
        while (due >= int64_t(m_updateSize)) {
            aluMixData(this, m_mixBuffer.data(), m_updateSize);
            aluPostMix(this, m_updateSize);
            due -= m_updateSize;
            start += blockMicroseconds;
        }
        // Until the next block is due rather than a millisecond at a time: a block is tens of
        // milliseconds of sound, and waking a thousand times a second to find none due was all
        // the device did between them.
        const int64_t untilDue = start + blockMicroseconds - Clock_Microseconds();
        Clock_SleepMicroseconds(std::min(untilDue, kLongestSleepMicroseconds), false);
    }
}
