#pragma once
// The frame profiler: a tree of timed nodes keyed by (kind, id), filled only while it is active.

bool Profiler_IsActive();
void Profiler_Push(int kind, int id);
void Profiler_Pop();

// Times one scope when the profiler is active; pops on every exit, unwinding included.
class ProfilerScope {
public:
    ProfilerScope(int kind, int id) : m_pushed(Profiler_IsActive())
    {
        if (m_pushed) Profiler_Push(kind, id);
    }
    ~ProfilerScope()
    {
        if (m_pushed) Profiler_Pop();
    }
    ProfilerScope(const ProfilerScope&) = delete;
    ProfilerScope& operator=(const ProfilerScope&) = delete;

private:
    bool m_pushed;
};
