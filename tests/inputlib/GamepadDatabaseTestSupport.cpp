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

} // namespace

void GamepadDatabaseTest::SetUp()
{
    InputLibTest::SetUp();
    m_environment.emplace();
    m_timer.emplace("get_timer", F_StillTimer);
}

void GamepadDatabaseTest::TearDown()
{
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
    UsePlatform(osType);
    Start();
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
