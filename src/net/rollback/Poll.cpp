#include "net/rollback/Poll.h"

namespace rollback {

void Poll::Register(IPollSink* sink)
{
    m_sinks.push_back(sink);
}

bool Poll::Pump()
{
    bool finished = false;
    for (IPollSink* sink : m_sinks) {
        if (sink == nullptr) continue;
        if (!sink->OnLoopPoll()) finished = true;
    }
    return finished;
}

} // namespace rollback
