/*
 * Answers the runner's gamepad built-ins from one file-level table keyed by slot number, so
 * identification scripts can run without devices. SetUp prepares the environment and the timer,
 * Start initialises the library, and FakeSlots fills the table and puts the replacements in place.
 * A script run through RunOn then reaches that table whenever it asks about a slot.
 */
#include "GamepadDatabaseTestSupport.h"

#include "core/FunctionTable.h"

#include <algorithm>

using namespace twl;
using namespace inputlib;

namespace {

TWL_BUILTIN(F_StillTimer)
{
    RValue_MakeReal(result, 1000000);
}

std::map<int, FakeSlot> s_slots;

// A missing argument, a value that is not a real or a slot outside the table gives null, which the
// fakes turn into "", false or 0.
const FakeSlot* SlotOf(int argc, RValue* args)
{
    if (argc < 1 || args[0].Kind() != VALUE_REAL) return nullptr;
    const auto found = s_slots.find(int(args[0].AsReal()));
    return found == s_slots.end() ? nullptr : &found->second;
}

TWL_BUILTIN(F_FakeDescription)
{
    const FakeSlot* slot = SlotOf(argc, args);
    RValue_MakeString(result, slot ? slot->description.c_str() : "");
}

TWL_BUILTIN(F_FakeGuid)
{
    const FakeSlot* slot = SlotOf(argc, args);
    RValue_MakeString(result, slot ? slot->guid.c_str() : "");
}

TWL_BUILTIN(F_FakeConnected)
{
    const FakeSlot* slot = SlotOf(argc, args);
    RValue_MakeBool(result, slot != nullptr && slot->connected);
}

TWL_BUILTIN(F_FakeAxisValue)
{
    const FakeSlot* slot = SlotOf(argc, args);
    double value = 0;
    if (slot != nullptr && argc >= 2 && args[1].Kind() == VALUE_REAL) {
        const size_t axis = size_t(args[1].AsReal());
        // An axis past the end of the list keeps the 0, so a slot made with the default empty list
        // reads as centred.
        if (axis < slot->axes.size()) value = slot->axes[axis];
    }
    RValue_MakeReal(result, value);
}

} // namespace

void GamepadDatabaseTest::SetUp()
{
    InputLibTest::SetUp();
    m_environment.emplace();
    m_timer.emplace("get_timer", F_StillTimer);
}

void GamepadDatabaseTest::TearDown()
{
    // Taken down in the reverse of the order they were put in place, with the base fixture last.
    m_slotBuiltins.clear();
    s_slots.clear();
    m_timer.reset();
    m_environment.reset();
    InputLibTest::TearDown();
}

void GamepadDatabaseTest::Start()
{
    Initialize();
    NewLines();
}

void GamepadDatabaseTest::Start(double osType)
{
    // The platform is chosen before Initialize runs, because set-up itself depends on it.
    UsePlatform(osType);
    Start();
}

void GamepadDatabaseTest::FakeSlots(std::map<int, FakeSlot> slots)
{
    s_slots = std::move(slots);
    // A second call only swaps the table: the fakes look in s_slots when called, so those already
    // in place answer for the new slots.
    if (!m_slotBuiltins.empty()) return;
    const std::pair<const char*, BuiltinFunction> fakes[] = {{"gamepad_get_description", F_FakeDescription},
                                                             {"gamepad_get_guid", F_FakeGuid},
                                                             {"gamepad_is_connected", F_FakeConnected},
                                                             {"gamepad_axis_value", F_FakeAxisValue}};
    for (const auto& [name, fake] : fakes) m_slotBuiltins.push_back(std::make_unique<ScopedBuiltin>(name, fake));
}

Value GamepadDatabaseTest::RunOn(const Value& gamepad, CompiledFunction script)
{
    return CallMethod(Method(script, gamepad), Caller(), nullptr);
}

std::vector<std::string> Texts(const Value& array)
{
    std::vector<std::string> texts;
    const int32_t count = Call(f_array_length, nullptr, nullptr, array).ToInt32();
    for (int32_t i = 0; i < count; ++i) texts.push_back(array.At(i).ToText());
    return texts;
}

std::vector<std::string> SortedNames(const Value& structure)
{
    std::vector<std::string> names = Texts(Call(f_variable_struct_get_names, nullptr, nullptr, structure));
    std::sort(names.begin(), names.end());
    return names;
}
