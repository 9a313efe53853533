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
class Mutex {
public:
    Mutex() = default;
    explicit Mutex(const char* name) { Init(name); }
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Marks the lock ready for use; later calls do nothing.
    void Init(const char* name);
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

    std::atomic<uint32_t> m_state{kFree};
    // The holder's thread token (never 0), or 0. Only the holder writes its own token, so a thread
    // reading its own token here is the holder, whatever else it may read stale.
    std::atomic<uint32_t> m_owner{0};
    uint32_t m_depth = 0; // the holder's
    std::atomic<bool> m_initialised{false};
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
