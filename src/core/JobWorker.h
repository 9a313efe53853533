#pragma once
// JobWorker, JobManager: the pool of background threads that runs fire-and-forget jobs.

#include "platform/Mutex.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class Thread;

// A job gets the context its submitter passed as the second argument.
using JobFunction = void (*)(void* context);

// A slot with a null function is empty.
struct JobRecord {
    int64_t id = -1;
    JobFunction function = nullptr;
    void* first = nullptr;  // kept with the job but not passed to it
    void* second = nullptr; // the job's context
};

constexpr int kJobWorkerBusy = 1;
constexpr int kJobWorkerIdle = 2;
constexpr int kJobWorkerInitialCapacity = 8;

// One thread with its own ring of jobs. The ring, the read and write indices and the capacity
// belong to m_lock; queued, state and current job are atomic so that submitters can read them
// without it (a stale value only changes which worker is chosen).
class JobWorker {
public:
    explicit JobWorker(int index);
    ~JobWorker();
    JobWorker(const JobWorker&) = delete;
    JobWorker& operator=(const JobWorker&) = delete;

    // Answers the new job's id, or -1 for a null function (no id is used up then).
    int64_t Enqueue(JobFunction function, void* first, void* second);
    // Runs the job at the read index on the calling thread; false when none was queued.
    bool RunNext();

    // The worker loop, started with the worker as the thread record's argument.
    static int ThreadMain(Thread* thread);
    // Wakes the worker's thread if it waits for work, so that it looks at its stop request.
    void Wake();

    Thread& GetThread() { return *m_thread; }
    int Index() const { return m_index; }
    int Queued() const { return m_queued.load(); }
    int State() const { return m_state.load(); }
    int64_t CurrentJob() const { return m_currentJob.load(); }
    int HighestQueued() const;
    int Capacity() const;
    int ReadIndex() const;
    int WriteIndex() const;

private:
    void GrowRing();
    // Blocks until a job is queued or Wake is called; returns at once when either happened since
    // the caller last looked.
    void WaitForWork(uint32_t seenWakes);

    std::unique_ptr<Thread> m_thread;
    std::vector<JobRecord> m_ring;
    int m_readIndex = 0;
    int m_writeIndex = 0;
    std::atomic<int> m_queued{0};
    // Counts enqueues and wakes; an idle worker sleeps in the kernel until it changes.
    std::atomic<uint32_t> m_wakes{0};
    int m_highestQueued = 0;
    int m_index;
    std::atomic<int> m_state{kJobWorkerBusy};
    std::atomic<int64_t> m_currentJob{-1};
    mutable Mutex m_lock;
};

// The pool: made once during runner initialisation. Workers end only through Shutdown (or the
// destructor); jobs still queued then are dropped without running.
class JobManager {
public:
    JobManager() = default;
    ~JobManager();
    JobManager(const JobManager&) = delete;
    JobManager& operator=(const JobManager&) = delete;

    // One worker per logical processor less two, at least one.
    void Init();
    void Init(int workerCount);
    void StartThreads();
    // Answers the job's id; -1 when the pool has no workers or the function is null.
    int64_t Submit(JobFunction function, void* first, void* second);
    // The frame pacing offers its spare time here; the pool does no work in it and answers
    // the budget less the time the call took, never negative.
    int64_t IdleWork(int64_t budgetMicroseconds);
    // Asks every worker to stop, waits for each thread and frees the workers.
    void Shutdown();

    int WorkerCount() const { return int(m_workers.size()); }
    JobWorker& Worker(int index) { return *m_workers[size_t(index)]; }

private:
    std::vector<std::unique_ptr<JobWorker>> m_workers;
};

// The pool's worker count for a machine with the given number of logical processors.
int JobManager_WorkerCount(unsigned processors);

// Empties the manager before first use.
void JobRecord_Clear(JobManager& manager);
