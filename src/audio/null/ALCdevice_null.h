#pragma once
// ALCdevice_null: the output device without hardware: mixes on its own clock and discards the result.

#include <cstdint>
#include <vector>

#include "audio/ALCdevice.h"
#include "platform/Thread.h"

// Sources advance and finish exactly as if heard, so sounds still end and raise their events
// when no output opens. The thread paces itself on Clock_Microseconds and sleeps through the
// clock source, so a fake clock drives it in tests.
class ALCdevice_null final : public ALCdevice_struct {
public:
    ALCdevice_null() = default;
    // Stops the thread if it still runs, and waits for it.
    ~ALCdevice_null() override;

    void StartPlayback() override;
    void StopPlayback() override;

private:
    static int ThreadMain(Thread* thread);
    void Run();
    bool QuitRequested();

    Thread m_thread;
    std::vector<uint8_t> m_mixBuffer;
};
