/*
 * Builds a one-room game in memory, loads it under the hand-moved clock and gives the tests
 * owners, machines and readable texts of machine state. A test first calls NewMachine, which picks
 * the owner, runs the constructor and stores the result in global.fsm. Do, Member and Origins then
 * go through that global, so they act on the machine made last, with m_caller as the calling
 * object. Teardown removes the instance owner before the runtime is reset.
 */
#include "StateKitTestSupport.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "Pack.h"
#include "runner/world/FrameClock.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/shell/RuntimeReset.h"

using namespace twl;
using namespace statekit;
using namespace statekit_tests;

namespace {

TWL_NAME(sk_owner);

} // namespace

void ManualClock::WaitMicroseconds(int64_t microseconds)
{
    // Waits are cut to one millisecond: a request for 16000 microseconds sleeps 1000, so
    // background threads keep their pace without holding up a test.
    std::this_thread::sleep_for(std::chrono::microseconds(std::min<int64_t>(microseconds, 1000)));
}

void StateKitTest::SetUp()
{
    ScriptLibraryTest::SetUp();
    PackGame game;
    game.general.name = "statekit_tests";
    game.general.roomOrder = {0};
    PackObject owner;
    owner.name = "obj_sk_owner";
    owner.events.push_back({3, 0, CodeOf("twl_Object_obj_sk_owner_Step_0")});
    game.objects = {owner};
    PackRoom room;
    room.name = "rm_sk";
    game.rooms = {room};
    LoadLibraryGame(game);
    g_GameSpeed.Set(60);
    // Taking the start-up lines here leaves the console empty, so a test's first NewLines holds
    // only what the test caused.
    m_loadLines = NewLines();
}

void StateKitTest::TearDown()
{
    DestroyInstanceOwner();
    // The collector's thread reads the clock: the run ends while the fake clock still exists.
    Runtime_Reset();
    LoaderTest::TearDown();
}

PTObjectBase* StateKitTest::StructOwner()
{
    // The cached pointer does not keep the struct alive; the global does.
    if (!m_structOwner) {
        const Value owner = Struct({{n_tag, "owner"_s}});
        SetGlobal(n_sk_owner, owner); // held where the collector sees it
        m_structOwner = owner.Raw()->AsObject();
    }
    return m_structOwner;
}

PTObjectBase* StateKitTest::InstanceOwner()
{
    if (!m_instanceOwner) {
        m_instanceOwner = new CInstance(0.0f, 0.0f, 100001, 0, true);
        InstanceHash_Add(m_instanceOwner);
        Set(m_instanceOwner, n_tag, "instance"_s);
    }
    return m_instanceOwner;
}

void StateKitTest::DestroyInstanceOwner()
{
    if (!m_instanceOwner) return;
    // The instance leaves the id index before it is deleted, so no lookup can find a dead pointer.
    // Clearing the member lets TearDown call this again harmlessly.
    InstanceHash_Remove(m_instanceOwner);
    delete m_instanceOwner;
    m_instanceOwner = nullptr;
}

Value StateKitTest::NewMachine(const Value& initial)
{
    m_caller = StructOwner();
    // If the constructor raises, the next line is not reached and global.fsm keeps its former
    // value. No second argument is passed, which differs from passing undefined.
    const Value machine = New(twl_Script_StateKit, m_caller, nullptr, initial);
    SetGlobal(n_fsm, machine);
    return machine;
}

Value StateKitTest::NewMachine(const Value& initial, const Value& executeEnter, PTObjectBase* owner)
{
    m_caller = owner ? owner : StructOwner();
    const Value machine = New(twl_Script_StateKit, m_caller, nullptr, initial, executeEnter);
    SetGlobal(n_fsm, machine);
    return machine;
}

Value StateKitTest::Machine() const
{
    return GetGlobal(n_fsm);
}

Value StateKitTest::Member(const Name& name) const
{
    return Get(Machine(), name);
}

Lines StateKitTest::Texts(const Value& array)
{
    Lines texts;
    const Value length = Call(f_array_length, nullptr, nullptr, array);
    for (int32_t i = 0; i < length.ToInt32(); ++i) texts.push_back(array.At(i).ToText());
    return texts;
}

Value StateKitTest::Events(std::initializer_list<std::pair<const char*, CompiledFunction>> events)
{
    const Value state = Struct({});
    for (const auto& [name, function] : events) SetByName(state, String(name), Method(function));
    return state;
}

Lines StateKitTest::Origins(const char* state) const
{
    const Value events = GetByName(Member(n___states), String(state));
    const Value names = Call(f_variable_struct_get_names, nullptr, nullptr, events);
    Lines origins;
    for (const std::string& name : Texts(names))
        origins.push_back(name + "=" + Get(GetByName(events, String(name.c_str())), n_exists).ToText());
    // Sorting frees the expected lists from the order in which the struct gives its names.
    std::sort(origins.begin(), origins.end());
    return origins;
}

std::string StateKitError(const std::string& text)
{
    return "[StateKit]\n" + text + "\n\n\n";
}

std::string StateKitTrace(const std::string& text)
{
    return "[StateKit] " + text;
}
