#include "platform/Mutex.h"

#include <cassert>

#include "platform/Thread.h"

namespace {

constexpr int kSpinCount = 1024;

std::atomic<uint32_t> g_nextThreadToken{1};
thread_local uint32_t t_threadToken = 0;

// A number for the calling thread that no other live thread has (tokens are not reused; 2^32
// thread starts would wrap them).
inline uint32_t ThreadToken()
{
    uint32_t token = t_threadToken;
    if (token == 0) {
        token = g_nextThreadToken.fetch_add(1, std::memory_order_relaxed);
        if (token == 0) token = g_nextThreadToken.fetch_add(1, std::memory_order_relaxed);
        t_threadToken = token;
    }
    return token;
}

} // namespace

void Mutex::Init(const char* /*name*/)
{
    m_initialised.store(true, std::memory_order_relaxed);
}

bool Mutex::Lock()
{
    assert(IsInitialised() && "Mutex used before Init");
    const uint32_t me = ThreadToken();
    if (m_owner.load(std::memory_order_relaxed) == me) {
        ++m_depth;
        return true;
    }
    uint32_t expected = kFree;
    if (!m_state.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
        LockContended();
    m_owner.store(me, std::memory_order_relaxed);
    m_depth = 1;
    return true;
}

void Mutex::LockContended()
{
    for (int spin = 0; spin < kSpinCount; ++spin) {
        Thread_Pause();
        uint32_t expected = kFree;
        if (m_state.load(std::memory_order_relaxed) == kFree &&
            m_state.compare_exchange_weak(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
            return;
    }
    // From here on the lock is taken as contended, so that its holder's unlock wakes a sleeper;
    // the one woken takes it contended too, which may cost a wake that finds nobody.
    while (m_state.exchange(kContended, std::memory_order_acquire) != kFree) m_state.wait(kContended, std::memory_order_relaxed);
}

void Mutex::Unlock()
{
    assert(IsInitialised() && "Mutex used before Init");
    assert(m_owner.load(std::memory_order_relaxed) == ThreadToken() && "Mutex unlocked by a thread that does not hold it");
    if (--m_depth != 0) return;
    m_owner.store(0, std::memory_order_relaxed);
    if (m_state.exchange(kFree, std::memory_order_release) == kContended) m_state.notify_one();
}
