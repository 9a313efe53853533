#pragma once
// The time sources that scripts make: a period in seconds or frames, repetitions, and a callback
// with its arguments; and the collector proxy that keeps a method callback alive.
//
// Invariants:
// - elapsed and period share units: microseconds for second-based sources, frames for
//   frame-based ones; period >= 1 once configured.
// - remaining is -1 (forever) or between 0 and repetitions; completed only grows until a reset
//   or a reconfiguration.
// - A method callback is reachable from the collector's roots through the source's proxy; the
//   private argument copy sits in the root container itself; argument pointers point into it.

#include <cstdint>
#include <vector>

#include "core/GCProxy.h"
#include "core/ObjectBase.h"
#include "core/RValue.h"
#include "runner/world/TimeSource.h"

// Holds the method object of a callback for the collector: marking the proxy marks the method.
// Released by removing it from the root container; the collector then frees it.
class TSCallback_GCProxy : public GCProxy {
public:
    // Registered and put into the root container.
    explicit TSCallback_GCProxy(PTObjectBase* method);

    bool Mark(uint32_t* bitmap, int32_t capacity) override;

    PTObjectBase* m_method;
};

class CConfigurableTimeSource : public CStatefulTimeSource {
public:
    explicit CConfigurableTimeSource(CTimeSource* parent)
        : CConfigurableTimeSource(parent, TIME_SOURCE_KIND_CONFIGURABLE)
    {}
    // Destroys the children, the last first, then releases the callback and its arguments.
    ~CConfigurableTimeSource() override;

    void RemoveChild(CTimeSource* child) override;
    CTimeSource* GetParent() override;
    // Active: elapsed grows by delta (seconds) or by one (frames); the children always get delta.
    void AddTime(int64_t delta) override;
    CConfigurableTimeSource* FindRunningCallback() override;
    void MarkForDestruction(bool recursive) override;
    // A source whose repetitions are used up begins a new round.
    void Start() override;
    // One period has passed: counts the repetition, carries the excess time over, and calls the
    // callback.
    virtual void Fire();

    // Repetitions, elapsed and completed back to their start; the state is the caller's.
    void Rewind();

    CTimeSource* Parent() const { return m_parent; }
    bool DestroyPending() const { return m_destroyPending != 0; }
    bool CallbackRunning() const { return m_callbackRunning != 0; }
    int64_t Elapsed() const { return m_elapsed; }
    int64_t Period() const { return m_period; }
    uint32_t Units() const { return m_units; }
    int64_t Repetitions() const { return m_repetitions; }
    int64_t Remaining() const { return m_remaining; }
    int64_t Completed() const { return m_completed; }
    uint32_t ExpiryType() const { return m_expiryType; }
    uint32_t ArgumentCount() const { return m_argumentCount; }
    void ClearElapsed() { m_elapsed = 0; }

protected:
    CConfigurableTimeSource(CTimeSource* parent, uint32_t kind) : CStatefulTimeSource(kind), m_parent(parent) {}

    // Counts one repetition and carries the time beyond the period into the next one; true when
    // that was the last repetition (elapsed then stands at the period).
    bool CountRepetition();
    void CallCallback();

private:
    friend bool TimeSource_Configure(CConfigurableTimeSource* source, double period, int32_t units,
                                     const RValue* callback, const RValue* arguments, int64_t repetitions,
                                     int32_t expiryType);

    // What keeps a callback and its argument copy alive for the collector.
    struct CallbackHold {
        TSCallback_GCProxy* proxy;
        RefDynamicArrayOfRValue* arguments;
    };
    static void ReleaseHold(const CallbackHold& hold);
    // Lets go of the callback and its arguments; while the callback runs, what keeps them alive
    // is let go only when it returns.
    void ReleaseCallback();

    int64_t m_elapsed = 0;
    int64_t m_period = 1;
    uint8_t m_destroyPending = 0;
    CTimeSource* m_parent;
    TSCallback_GCProxy* m_callbackProxy = nullptr;
    RValue m_callback = {{0}, 0, VALUE_UNSET};
    RefDynamicArrayOfRValue* m_argumentsProxy = nullptr;
    std::vector<RValue*> m_argumentPointers;
    uint32_t m_argumentCount = 0;
    uint32_t m_units = TIME_SOURCE_UNITS_SECONDS;
    int64_t m_repetitions = 1;
    int64_t m_remaining = 1;
    int64_t m_completed = 0;
    uint32_t m_expiryType = 1;
    uint8_t m_callbackRunning = 0;
    std::vector<CallbackHold> m_retired;
};

// Made by call_later: after its last repetition it is destroyed instead of stopped.
class CSelfDestructingTimeSource final : public CConfigurableTimeSource {
public:
    explicit CSelfDestructingTimeSource(CTimeSource* parent)
        : CConfigurableTimeSource(parent, TIME_SOURCE_KIND_SELF_DESTRUCTING)
    {}

    void Fire() override;
};

// The configurable source behind a source of the tree, or null for a root.
inline CConfigurableTimeSource* TimeSource_AsConfigurable(CTimeSource* source)
{
    return source && source->IsConfigurable() ? static_cast<CConfigurableTimeSource*>(source) : nullptr;
}

// Validates everything first, raising for a bad value; where the raise returns (errors
// suppressed) the source is unchanged and the answer is false. Then the callback and a private
// copy of the arguments (null: none; else it must be an array) are stored and the subtree goes
// back to its initial state.
bool TimeSource_Configure(CConfigurableTimeSource* source, double period, int32_t units, const RValue* callback,
                          const RValue* arguments, int64_t repetitions, int32_t expiryType);
