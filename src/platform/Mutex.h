#pragma once
// Mutex: the runtime's only lock primitive; re-entrant on the owning thread.

#include <atomic>
#include <cstdint>

// Every lock the runner names ("MemoryManagerMutex", "JobWorker", "DsMutex", ...) is one of
// these. The name is a label for readers of the code; it is not kept. A short spin before
// blocking keeps brief contended sections off the kernel wait.
//
// Hot built-ins take a lock on every call (the data structures' "DsMutex"), so an uncontended
// Lock and Unlock are one atomic exchange each and a few plain instructions: the owner's token
// and the depth decide re-entry without the C library's recursive mutex.
//
// A biased lock serves one thread far more often than all the others: the first thread that
// takes it (the main thread, for "DsMutex") enters and leaves with plain stores, and every other
// thread pays instead, with a barrier on every processor the process runs on (membarrier). The
// exchange of a plain lock is a full fence, which keeps the memory reads of one map lookup from
// overlapping those of the next; a loop of lookups ran 2-3x slower for it. Where the kernel has
// no such barrier, or under ThreadSanitizer (which cannot see it), a biased lock is a plain one.
enum class MutexBias { None, FirstLocker };

class Mutex {
public:
    Mutex() = default;
    explicit Mutex(const char* name, MutexBias bias = MutexBias::None) { Init(name, bias); }
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Marks the lock ready for use; later calls do nothing.
    void Init(const char* name, MutexBias bias = MutexBias::None);
    // A biased lock with no favoured thread yet favours the calling one; otherwise nothing.
    void Favour();
    bool IsInitialised() const { return m_initialised.load(std::memory_order_relaxed); }

    // Returns true once the lock is held.
    bool Lock();
    void Unlock();

private:
    static constexpr uint32_t kFree = 0;
    static constexpr uint32_t kHeld = 1;
    // Held, and a thread may be asleep waiting for it: the unlock must wake one.
    static constexpr uint32_t kContended = 2;

    void LockContended();
    void LockPlain(uint32_t me);
    void UnlockPlain();
    void LockAsFavoured(uint32_t me);
    void WaitForFavouredToLeave();

    std::atomic<uint32_t> m_state{kFree};
    // The holder's thread token (never 0), or 0. Only the holder writes its own token, so a thread
    // reading its own token here is the holder, whatever else it may read stale.
    std::atomic<uint32_t> m_owner{0};
    uint32_t m_depth = 0; // the holder's
    std::atomic<bool> m_initialised{false};
    // Biased locks only. The favoured thread's token (0 until the first Lock), its own depth and
    // whether it holds the lock without m_state; m_favouredInside is the flag the others wait
    // on, m_othersIn the one it looks at (set by another thread holding m_state).
    bool m_biased = false;
    std::atomic<uint32_t> m_favoured{0};
    uint32_t m_favouredDepth = 0;
    bool m_favouredFast = false;
    std::atomic<bool> m_favouredInside{false};
    std::atomic<bool> m_othersIn{false};
};

// Holds a Mutex for the life of a scope.
class MutexGuard {
public:
    explicit MutexGuard(Mutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
    ~MutexGuard() { m_mutex.Unlock(); }
    MutexGuard(const MutexGuard&) = delete;
    MutexGuard& operator=(const MutexGuard&) = delete;

private:
    Mutex& m_mutex;
};
