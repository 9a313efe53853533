/*
 * Times script-made sources: each counts elapsed time in its own units, and firing it counts a
 * repetition and calls a stored script callback. TimeSource_Configure checks its input, then
 * stores the settings with a private copy of the arguments and resets the source. AddTime carries
 * time down the tree; Fire settles the count and state before CallCallback runs the script. The
 * order matters because that script may reconfigure or restart the source that is firing, so what
 * kept the old callback alive waits in m_retired until the call returns.
 */
#include "runner/world/TimeSourceConfigurable.h"

#include <cmath>

#include "core/Array.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/GCMark.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "core/OwnedValue.h"
#include "core/ScriptRef.h"

namespace {

constexpr double kMinimumSeconds = 1e-6;
constexpr double kMicrosecondsPerSecond = 1000000.0;
// Periods beyond what an i64 holds saturate to the largest double below 2^63.
constexpr double kLargestPeriod = 9.223372036854775e18;
constexpr int64_t kSaturatedPeriod = 0x7FFFFFFFFFFFFC00;

// The period in the source's own units: microseconds or whole frames, at least 1. A period that
// is not a number is clipped like one that is too low.
int64_t PeriodInUnits(double period, int32_t units)
{
    double value;
    if (units == TIME_SOURCE_UNITS_SECONDS) {
        // Written as a negated >= because NaN fails every ordered comparison: a plain < would let
        // it through to the integer conversion.
        if (!(period >= kMinimumSeconds)) {
            g_DebugConsole->Output(
                "Warning: Second-based time source period was too low and will be clipped (min: 1e-6).\n");
            period = kMinimumSeconds;
        }
        value = period * kMicrosecondsPerSecond;
    } else {
        if (!(period >= 1.0)) {
            g_DebugConsole->Output(
                "Warning: Frame-based time source period was too low and will be clipped (min: 1).\n");
            period = 1.0;
        } else if (std::trunc(period) != period && std::isfinite(period)) {
            // A period of 2.7 frames warns here and ends as 2, since the final cast truncates.
            g_DebugConsole->Output(
                "Warning: Non-integral period for a frame-based time source will be converted to an integer.\n");
        }
        value = period;
    }
    // Must come before the cast, because converting a double outside the int64_t range is
    // undefined behaviour. Infinity ends here too.
    if (value > kLargestPeriod) return kSaturatedPeriod;
    // A period of 0 would fire every step and divide by zero when the time carries over.
    return std::max<int64_t>(1, int64_t(value));
}

// An array value whose elements exist (or an empty one).
bool IsArgumentArray(const RValue* value)
{
    if (value->Kind() != VALUE_ARRAY) return false;
    const RefDynamicArrayOfRValue* array = value->pArray;
    return !array || array->m_length == 0 || array->m_items;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TSCallback_GCProxy

TSCallback_GCProxy::TSCallback_GCProxy(PTObjectBase* method) : m_method(method)
{
    GCWriteBarrier(this, method);
}

bool TSCallback_GCProxy::Mark(uint32_t* bitmap, int32_t capacity)
{
    if (!PTObjectBase::Mark(bitmap, capacity)) return false;
    GC_MarkObject(m_method, false, this);
    return true;
}

// ---------------------------------------------------------------------------------------------
// CConfigurableTimeSource

CConfigurableTimeSource::~CConfigurableTimeSource()
{
    DestroyChildren();
    ReleaseCallback();
}

void CConfigurableTimeSource::RemoveChild(CTimeSource* child)
{
    DestroyChild(child);
}

CTimeSource* CConfigurableTimeSource::GetParent()
{
    return m_parent;
}

void CConfigurableTimeSource::AddTime(int64_t delta)
{
    // A frame-based source counts calls, not time: for a delta of 16667 it gains 1, where a
    // second-based one gains 16667.
    if (m_state == TIME_SOURCE_STATE_ACTIVE) m_elapsed += m_units == TIME_SOURCE_UNITS_SECONDS ? delta : 1;
    for (const auto& child : m_children) child->AddTime(delta);
}

CConfigurableTimeSource* CConfigurableTimeSource::FindRunningCallback()
{
    if (m_callbackRunning) return this;
    return CTimeSource::FindRunningCallback();
}

void CConfigurableTimeSource::MarkForDestruction(bool recursive)
{
    m_destroyPending = 1;
    CTimeSource::MarkForDestruction(recursive);
}

void CConfigurableTimeSource::Start()
{
    // A source with repetitions left keeps its elapsed time and carries on where it stood.
    // m_completed is not cleared, so with 3 repetitions it reads 6 after a second round.
    if (m_remaining == 0) {
        m_remaining = m_repetitions;
        m_elapsed = 0;
    }
    CStatefulTimeSource::Start();
}

void CConfigurableTimeSource::Rewind()
{
    m_remaining = m_repetitions;
    m_elapsed = 0;
    m_completed = 0;
}

// With period 100, an elapsed 250 counts one repetition and leaves 50; the second whole period is
// dropped, not counted. An elapsed 90 leaves -10, so the next repetition needs 10 units more and
// the schedule holds.
bool CConfigurableTimeSource::CountRepetition()
{
    ++m_completed;
    // -1 means forever: it is not decremented, so it does not reach 0.
    if (m_remaining > 0) --m_remaining;
    if (m_remaining == 0) {
        m_elapsed = m_period;
        return true;
    }
    // The time beyond the period counts towards the next one.
    m_elapsed = m_elapsed >= m_period ? m_elapsed % m_period : m_elapsed - m_period;
    return false;
}

void CConfigurableTimeSource::Fire()
{
    // Stopped before the callback runs, so a callback that starts the source again is not
    // overruled afterwards; Start then finds m_remaining at 0 and refills it.
    if (CountRepetition()) m_state = TIME_SOURCE_STATE_STOPPED;
    CallCallback();
}

void CSelfDestructingTimeSource::Fire()
{
    if (CountRepetition()) MarkForDestruction(false);
    CallCallback();
}

void CConfigurableTimeSource::CallCallback()
{
    if (m_callback.Kind() == VALUE_UNSET) return;
    // The callback may reconfigure this source: it runs on its own copies of the callee and the
    // argument pointers, and what kept the old ones alive is let go only after it returns.
    class RunningScope {
    public:
        explicit RunningScope(CConfigurableTimeSource& source) : m_source(source) { m_source.m_callbackRunning = 1; }
        ~RunningScope()
        {
            m_source.m_callbackRunning = 0;
            for (const CallbackHold& hold : m_source.m_retired) ReleaseHold(hold);
            m_source.m_retired.clear();
        }
        RunningScope(const RunningScope&) = delete;
        RunningScope& operator=(const RunningScope&) = delete;

    private:
        CConfigurableTimeSource& m_source;
    };

    const RValue callee = m_callback; // numbers and a method the proxy keeps: no reference to take
    std::vector<RValue*> arguments = m_argumentPointers;
    // Declared after the copies and before result. Destruction runs in reverse, so result goes
    // first, then the running flag falls and the retired holds are released, also when the call
    // throws.
    RunningScope running(*this);
    OwnedValue result;
    CallMethodValue(GlobalObject, GlobalObject, result.get(), int(arguments.size()), &callee, arguments.data());
}

void CConfigurableTimeSource::ReleaseHold(const CallbackHold& hold)
{
    if (hold.proxy) ObjectContainer_Remove(hold.proxy);
    if (hold.arguments) {
        // Taken out of the root container before the count is dropped, since that release may free
        // the array.
        ObjectContainer_Remove(hold.arguments);
        Array_Release(hold.arguments);
    }
}

// A callback that reconfigures its source twice queues two holds, released in that order when it
// returns. A hold of two null pointers does nothing, as ReleaseHold tests each.
void CConfigurableTimeSource::ReleaseCallback()
{
    const CallbackHold hold{m_callbackProxy, m_argumentsProxy};
    if (m_callbackRunning)
        m_retired.push_back(hold);
    else
        ReleaseHold(hold);
    m_callbackProxy = nullptr;
    m_argumentsProxy = nullptr;
    m_argumentPointers.clear();
    m_argumentCount = 0;
    RValue_MakeUnset(&m_callback);
}

bool TimeSource_Configure(CConfigurableTimeSource* source, double period, int32_t units, const RValue* callback,
                          const RValue* arguments, int64_t repetitions, int32_t expiryType)
{
    if (units != TIME_SOURCE_UNITS_SECONDS && units != TIME_SOURCE_UNITS_FRAMES) {
        PTError("Illegal time source unit type: %d", units);
        g_DebugConsole->Output("Error: Time source units were invalid and so the period could not be validated.\n");
        PTError("Illegal time source unit type: %d", units);
        return false;
    }
    // A bad period is clipped, not refused, so its warning can appear even when a later check
    // rejects the call.
    const int64_t periodInUnits = PeriodInUnits(period, units);
    if (!RValue_IsCallableFunction(callback)) {
        Error_RaiseMessage("Time source callback must be a method or function");
        return false;
    }
    if (arguments && !IsArgumentArray(arguments)) {
        Error_RaiseMessage("Time source callback arguments must be an array");
        return false;
    }
    // 0 is refused because m_remaining at 0 means used up.
    if (repetitions == 0 || repetitions < -1) {
        PTError("Illegal time source repetition value: %d", int(repetitions));
        return false;
    }
    if (expiryType != 0 && expiryType != 1) {
        PTError("Illegal time source expiry type: %d", expiryType);
        return false;
    }

    source->m_period = periodInUnits;
    source->m_units = uint32_t(units);
    source->m_repetitions = repetitions;
    source->m_expiryType = uint32_t(expiryType);

    // Must come before the new proxies are stored: it clears both proxy fields and would otherwise
    // let go of the new callback.
    source->ReleaseCallback();
    if (callback->Kind() == VALUE_OBJECT) source->m_callbackProxy = new TSCallback_GCProxy(callback->pObj);
    source->m_callback = *callback; // a number, or the method the proxy keeps alive
    source->m_callback.flags = 0;
    if (arguments && arguments->pArray) {
        RefDynamicArrayOfRValue* original = arguments->pArray;
        Array_AddRef(original); // the clone takes one count off the original
        RefDynamicArrayOfRValue* copy = RValue_ArrayClone(original, CurrentSelf);
        ObjectContainer_Add(copy);
        source->m_argumentsProxy = copy;
        // These point into the copy's element storage, so the copy must not be resized while they
        // are in use.
        for (int32_t i = 0; i < copy->m_length; ++i) source->m_argumentPointers.push_back(&copy->m_items[i]);
        source->m_argumentCount = uint32_t(copy->m_length);
    }

    // Comes after the new repetitions are stored: Rewind copies m_repetitions into m_remaining, so
    // rewinding earlier would take the old count.
    TimeSource_Reset(source);
    return true;
}
