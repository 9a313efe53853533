// The runner program. It cannot load a game yet: it starts the core services, reports what
// they give, and shuts them down again.

#include <atomic>
#include <cinttypes>
#include <cstdio>

#include "core/CRC32.h"
#include "core/JobWorker.h"
#include "core/Members.h"
#include "core/MemoryManager.h"
#include "core/Random.h"
#include "core/StructOps.h"
#include "platform/Clock.h"

namespace {

std::atomic<int> s_jobsRun{0};

void CountJob(void*)
{
    s_jobsRun.fetch_add(1);
}

} // namespace

int main()
{
    Clock_Init();
    MemoryManager::Init();
    CRC32_InitTable();
    Members_InstallHooks(); // before the first object is made
    RegisterStructFunctions();
    Random_SetSeed(uint32_t(Clock_GetStartCopy()));

    JobManager jobs;
    jobs.Init();
    jobs.StartThreads();
    constexpr int kJobs = 64;
    for (int i = 0; i < kJobs; ++i) jobs.Submit(CountJob, nullptr, nullptr);
    while (s_jobsRun.load() < kJobs) Clock_SleepMicroseconds(1000, false);

    std::printf("runner: %d job workers ran %d jobs; random seed %u\n", jobs.WorkerCount(),
                s_jobsRun.load(), Random_GetSeed());
    MemoryManager::DumpMemory(nullptr, nullptr, false);
    jobs.Shutdown();
    std::printf("runner: ran %" PRId64 " microseconds; no game to load yet\n",
                Clock_Microseconds());
    return 0;
}
