#pragma once
// The rollback core's poll loop: every network object of a session runs once per poll, in the
// order it registered; nothing waits and no thread is involved.

#include <vector>

namespace rollback {

class IPollSink {
public:
    virtual ~IPollSink() = default;
    // False once the sink has finished its work.
    virtual bool OnLoopPoll() { return true; }
};

// Borrows its sinks: a sink outlives the poll, or leaves it (Unregister) before it is freed.
class Poll {
public:
    void Register(IPollSink* sink);
    void Unregister(IPollSink* sink);
    // Runs every sink; true when at least one answered false.
    bool Pump();

private:
    std::vector<IPollSink*> m_sinks;
};

} // namespace rollback
