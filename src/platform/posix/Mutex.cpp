#include "platform/Mutex.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cassert>
#include <chrono>
#include <thread>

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

#if defined(__SANITIZE_THREAD__)
constexpr bool kUnderThreadSanitizer = true;
#else
constexpr bool kUnderThreadSanitizer = false;
#endif

// Whether this process may use the barrier on every processor it runs on; asked (and the
// process registered for it) once.
bool HeavyBarrierAvailable()
{
    static const bool available = [] {
        if (kUnderThreadSanitizer) return false;
        const long commands = syscall(__NR_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
        if (commands < 0 || (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0) return false;
        return syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    }();
    return available;
}

// Every thread of the process that is running now passes a full memory barrier before this
// returns: the favoured thread's plain stores are then seen, or its next loads see ours.
void HeavyBarrier()
{
    syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
}

} // namespace

void Mutex::Init(const char* /*name*/, MutexBias bias)
{
    if (IsInitialised()) return;
    m_biased = bias == MutexBias::FirstLocker && HeavyBarrierAvailable();
    m_initialised.store(true, std::memory_order_relaxed);
}

void Mutex::Favour()
{
    uint32_t none = 0;
    if (m_biased) m_favoured.compare_exchange_strong(none, ThreadToken(), std::memory_order_relaxed);
}

bool Mutex::Lock()
{
    assert(IsInitialised() && "Mutex used before Init");
    const uint32_t me = ThreadToken();
    if (m_biased) {
        uint32_t favoured = m_favoured.load(std::memory_order_relaxed);
        if (favoured == 0 && m_favoured.compare_exchange_strong(favoured, me, std::memory_order_relaxed)) favoured = me;
        if (favoured == me) {
            LockAsFavoured(me);
            return true;
        }
    }
    if (m_owner.load(std::memory_order_relaxed) == me) {
        ++m_depth;
        return true;
    }
    LockPlain(me);
    if (m_biased) {
        // Holding m_state keeps the other threads out; the favoured one is kept out by this flag,
        // and may be inside now.
        m_othersIn.store(true, std::memory_order_relaxed);
        HeavyBarrier();
        WaitForFavouredToLeave();
    }
    return true;
}

void Mutex::LockPlain(uint32_t me)
{
    uint32_t expected = kFree;
    if (!m_state.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
        LockContended();
    m_owner.store(me, std::memory_order_relaxed);
    m_depth = 1;
}

void Mutex::LockAsFavoured(uint32_t me)
{
    if (m_favouredDepth > 0) {
        ++m_favouredDepth;
        return;
    }
    // The store may pass the load below on the processor; the other side's heavy barrier is
    // what orders the two, so here only the compiler is held back.
    m_favouredInside.store(true, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    m_favouredDepth = 1;
    m_favouredFast = !m_othersIn.load(std::memory_order_acquire);
    if (m_favouredFast) return;
    // Another thread is in, or about to be: step back and queue behind it on m_state, where
    // the others wait too.
    m_favouredInside.store(false, std::memory_order_release);
    LockPlain(me);
}

void Mutex::WaitForFavouredToLeave()
{
    // The favoured thread may hold the lock for long (the main loop runs script code under
    // "DsMutex"), and its unlock wakes nobody: spin a little, then poll gently.
    for (int spin = 0; m_favouredInside.load(std::memory_order_acquire); ++spin) {
        if (spin < kSpinCount)
            Thread_Pause();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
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
    if (m_biased && m_favoured.load(std::memory_order_relaxed) == ThreadToken()) {
        assert(m_favouredDepth > 0 && "Mutex unlocked by a thread that does not hold it");
        if (--m_favouredDepth != 0) return;
        if (m_favouredFast)
            m_favouredInside.store(false, std::memory_order_release);
        else
            UnlockPlain();
        return;
    }
    assert(m_owner.load(std::memory_order_relaxed) == ThreadToken() && "Mutex unlocked by a thread that does not hold it");
    if (m_depth == 1 && m_biased) m_othersIn.store(false, std::memory_order_release);
    UnlockPlain();
}

void Mutex::UnlockPlain()
{
    if (--m_depth != 0) return;
    m_owner.store(0, std::memory_order_relaxed);
    if (m_state.exchange(kFree, std::memory_order_release) == kContended) m_state.notify_one();
}
