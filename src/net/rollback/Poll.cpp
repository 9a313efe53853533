#include "net/rollback/Poll.h"

#include <cstddef>

namespace rollback {

void Poll::Register(IPollSink* sink)
{
    m_sinks.push_back(sink);
}

void Poll::Unregister(IPollSink* sink)
{
    // Its slot stays, empty, so that a pump in progress keeps its place.
    for (IPollSink*& slot : m_sinks)
        if (slot == sink) slot = nullptr;
}

bool Poll::Pump()
{
    bool finished = false;
    for (std::size_t i = 0; i < m_sinks.size(); ++i) {
        IPollSink* sink = m_sinks[i];
        if (sink == nullptr) continue;
        if (!sink->OnLoopPoll()) finished = true;
    }
    return finished;
}

} // namespace rollback
