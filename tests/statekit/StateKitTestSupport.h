#pragma once
// State-machine test support: a game of the test program loaded through both passes (so the
// library's global scripts ran and its scripts are bound), a fake clock, a machine made with `new`
// by a struct or by an instance and kept in global.fsm, calls of its methods through the kit, the
// text of the error a call raises, and the lines the debug console received.

#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "ScriptLibraryTestSupport.h"
#include "StateKitTestNames.h"
#include "platform/Clock.h"

class CInstance;

// A clock the test moves by hand: reads answer the time it was set to. Waits (the collector's and
// the job workers' pacing, on their own threads) sleep for real, briefly, and move nothing, so
// the machines' clocks read exactly what the test set.
class ManualClock final : public IClockSource {
public:
    explicit ManualClock(int64_t now) : m_now(now) {}
    int64_t NowMicroseconds() override { return m_now.load(); }
    void WaitMicroseconds(int64_t microseconds) override;
    void Set(int64_t now) { m_now = now; }
    void Advance(int64_t microseconds) { m_now += microseconds; }

private:
    std::atomic<int64_t> m_now;
};

class StateKitTest : public ScriptLibraryTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The struct owner (tag "owner") and an instance owner (tag "instance"), made on first use.
    PTObjectBase* StructOwner();
    PTObjectBase* InstanceOwner();
    // The instance owner is destroyed: out of the id index and deleted.
    void DestroyInstanceOwner();

    // new StateKit(initial[, executeEnter]) run by the owner; the machine becomes global.fsm.
    twl::Value NewMachine(const twl::Value& initial);
    twl::Value NewMachine(const twl::Value& initial, const twl::Value& executeEnter, PTObjectBase* owner = nullptr);
    twl::Value Machine() const;

    // global.fsm.<method>(args...), called by the owner.
    template <class... A>
    twl::Value Do(const twl::Name& method, const A&... args)
    {
        return twl::CallMember(Machine(), method, m_caller, args...);
    }
    // A member of the machine.
    twl::Value Member(const twl::Name& name) const;
    // The texts of an array's elements ("undefined" for undefined).
    static Lines Texts(const twl::Value& array);

    // A state struct: event name -> an unbound method of a compiled test script.
    static twl::Value Events(std::initializer_list<std::pair<const char*, CompiledFunction>> events);
    // The origin codes of a state's events, "event=code", sorted by event.
    Lines Origins(const char* state) const;

    // What the debug console received while the game loaded (the library's version line).
    Lines m_loadLines;
    ManualClock m_clock{1'000'000};
    ScopedClockSource m_clockSource{m_clock};
    PTObjectBase* m_caller = nullptr;

private:
    PTObjectBase* m_structOwner = nullptr;
    CInstance* m_instanceOwner = nullptr;
};

// An error report of the library, as the error's message: "[StateKit]\n" + text + "\n\n\n".
std::string StateKitError(const std::string& text);
// A trace line of the library.
std::string StateKitTrace(const std::string& text);
