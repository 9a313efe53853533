#pragma once
// Mutex: the runtime's only lock primitive; re-entrant on the owning thread.

#include <memory>
#include <mutex>

// Every lock the runner names ("MemoryManagerMutex", "JobWorker", "DsMutex", ...) is one of
// these. The name is a label for readers of the code; it is not kept. A short spin before
// blocking keeps brief contended sections off the kernel wait.
class Mutex {
public:
    Mutex() = default;
    explicit Mutex(const char* name) { Init(name); }
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Creates the lock on first use; later calls do nothing.
    void Init(const char* name);
    bool IsInitialised() const { return m_lock != nullptr; }

    // Returns true once the lock is held.
    bool Lock();
    void Unlock();

private:
    std::unique_ptr<std::recursive_mutex> m_lock;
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
