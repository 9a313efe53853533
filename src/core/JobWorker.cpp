#include "core/JobWorker.h"

#include "core/Console.h"
#include "platform/Clock.h"
#include "platform/Thread.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <exception>
#include <thread>
#include <utility>

// An idle worker sleeps on a futex (the wake counter) rather than polling its ring: a pool of
// one worker a processor polling every 250 microseconds kept more than a core busy while the
// game had nothing for it. Submission stays a lock on one worker, an atomic increment and a
// wake, which costs a system call only when the worker sleeps; a sleeping worker is woken as
// soon as a job comes, sooner than a poll would have found it.

namespace {

constexpr int kMaxSampledWorkers = 8;

// Ids are process-wide; the id of a job is the value before the increment.
std::atomic<int64_t> s_nextJobId{0};

bool StopRequested(Thread& thread)
{
    MutexGuard guard(thread.m_termMutex);
    return thread.m_stopRequested.load();
}

} // namespace

JobWorker::JobWorker(int index)
    : m_thread(std::make_unique<Thread>()), m_ring(kJobWorkerInitialCapacity), m_index(index), m_lock("JobWorker")
{}

JobWorker::~JobWorker() = default;

int JobWorker::HighestQueued() const
{
    MutexGuard guard(m_lock);
    return m_highestQueued;
}

int JobWorker::Capacity() const
{
    MutexGuard guard(m_lock);
    return int(m_ring.size());
}

int JobWorker::ReadIndex() const
{
    MutexGuard guard(m_lock);
    return m_readIndex;
}

int JobWorker::WriteIndex() const
{
    MutexGuard guard(m_lock);
    return m_writeIndex;
}

// Doubling keeps order: when the ring has wrapped, the entries in front of the write index
// move behind the old end, so the run from the read index continues into them.
void JobWorker::GrowRing()
{
    int oldCapacity = int(m_ring.size());
    m_ring.resize(oldCapacity == 0 ? 2 : size_t(oldCapacity) * 2);
    if (m_writeIndex < m_readIndex) {
        std::move(m_ring.begin(), m_ring.begin() + m_writeIndex, m_ring.begin() + oldCapacity);
        std::fill(m_ring.begin(), m_ring.begin() + m_writeIndex, JobRecord{});
        m_writeIndex += oldCapacity;
    }
}

int64_t JobWorker::Enqueue(JobFunction function, void* first, void* second)
{
    if (function == nullptr) return -1;

    MutexGuard guard(m_lock);
    if (m_queued.load() >= int(m_ring.size()) - 1) GrowRing();
    JobRecord& record = m_ring[size_t(m_writeIndex)];
    record.id = s_nextJobId.fetch_add(1);
    record.function = function;
    record.first = first;
    record.second = second;
    m_writeIndex = (m_writeIndex + 1) % int(m_ring.size());
    int queued = m_queued.fetch_add(1) + 1;
    m_highestQueued = std::max(m_highestQueued, queued);
    Wake();
    return record.id;
}

void JobWorker::Wake()
{
    m_wakes.fetch_add(1);
    m_wakes.notify_one();
}

void JobWorker::WaitForWork(uint32_t seenWakes)
{
    // A job or a stop request that came after seenWakes was read has moved the counter, so the
    // wait returns at once instead of missing it.
    if (m_queued.load() == 0) m_wakes.wait(seenWakes);
}

bool JobWorker::RunNext()
{
    if (m_queued.load() == 0) return false;
    m_state = kJobWorkerBusy;

    JobRecord record;
    {
        MutexGuard guard(m_lock);
        record = std::exchange(m_ring[size_t(m_readIndex)], JobRecord{});
        m_readIndex = (m_readIndex + 1) % int(m_ring.size());
        m_queued.fetch_sub(1);
    }
    if (record.function == nullptr) return true;

    m_currentJob = record.id;
    // A failing job must not take its worker down with it: the rest of the ring still runs.
    try {
        record.function(record.second);
    } catch (const std::exception& e) {
        g_ErrorConsole->Output("Job %lld failed: %s\n", (long long)record.id, e.what());
    } catch (...) {
        g_ErrorConsole->Output("Job %lld failed\n", (long long)record.id);
    }
    m_currentJob = -1;
    return true;
}

int JobWorker::ThreadMain(Thread* thread)
{
    auto* worker = reinterpret_cast<JobWorker*>(uintptr_t(thread->m_argument));
    for (;;) {
        // Read before the checks below, so that whatever wakes the worker after them is seen.
        const uint32_t wakes = worker->m_wakes.load();
        if (StopRequested(*thread)) return 0;
        if (!worker->RunNext()) {
            worker->m_state = kJobWorkerIdle;
            worker->WaitForWork(wakes);
        }
    }
}

int JobManager_WorkerCount(unsigned processors)
{
    // Leaves one processor to the main thread and one to the collector and audio.
    return processors > 3 ? int(processors - 2) : 1;
}

JobManager::~JobManager()
{
    Shutdown();
}

void JobManager::Init()
{
    Init(JobManager_WorkerCount(std::thread::hardware_concurrency()));
}

void JobManager::Init(int workerCount)
{
    Shutdown();
    m_workers.reserve(size_t(std::max(workerCount, 0)));
    for (int i = 0; i < workerCount; ++i) m_workers.push_back(std::make_unique<JobWorker>(i));
}

void JobManager::StartThreads()
{
    for (auto& worker : m_workers) {
        Thread& thread = worker->GetThread();
        if (thread.m_running.load() || thread.m_joinable) continue;
        thread.Start(JobWorker::ThreadMain, uint64_t(uintptr_t(worker.get())), "Job Worker Thread",
                     kThreadPriorityNormal);
    }
}

int64_t JobManager::Submit(JobFunction function, void* first, void* second)
{
    int count = WorkerCount();
    if (count == 0 || function == nullptr) return -1;

    // Sampling a fixed number keeps submission O(1) on large machines.
    int samples = std::min(count, kMaxSampledWorkers);
    JobWorker* best = nullptr;
    int bestQueued = INT_MAX;
    for (int i = 0; i < samples; ++i) {
        JobWorker* candidate = count > kMaxSampledWorkers ? m_workers[size_t(std::rand() % count)].get()
                                                          : m_workers[size_t(i)].get();
        int queued = candidate->Queued();
        if (queued == 0) return candidate->Enqueue(function, first, second);
        if (queued < bestQueued) {
            best = candidate;
            bestQueued = queued;
        }
    }
    return best->Enqueue(function, first, second);
}

int64_t JobManager::IdleWork(int64_t budgetMicroseconds)
{
    int64_t start = Clock_Microseconds();
    int64_t left = budgetMicroseconds - (Clock_Microseconds() - start);
    return std::max<int64_t>(left, 0);
}

void JobManager::Shutdown()
{
    // Every flag first, so the workers wind down together rather than one join at a time.
    for (auto& worker : m_workers) {
        Thread& thread = worker->GetThread();
        {
            MutexGuard guard(thread.m_termMutex);
            thread.m_stopRequested = true;
        }
        worker->Wake();
    }
    for (auto& worker : m_workers) worker->GetThread().Join();
    m_workers.clear();
}

void JobRecord_Clear(JobManager& manager)
{
    manager.Shutdown();
}
