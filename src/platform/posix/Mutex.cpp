#include "platform/Mutex.h"

#include <cassert>

namespace {

constexpr int kSpinCount = 1024;

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

} // namespace

void Mutex::Init(const char* /*name*/)
{
    if (!m_lock) m_lock = std::make_unique<std::recursive_mutex>();
}

bool Mutex::Lock()
{
    assert(m_lock && "Mutex used before Init");
    for (int spin = 0; spin < kSpinCount; ++spin) {
        if (m_lock->try_lock()) return true;
        CpuRelax();
    }
    m_lock->lock();
    return true;
}

void Mutex::Unlock()
{
    assert(m_lock && "Mutex used before Init");
    m_lock->unlock();
}
