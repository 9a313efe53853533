// The start-up registration of every built-in group: the names in function-id order against the
// list in fixtures/registration_order.txt (early initialisation's camera and view built-ins
// first), the group labels on the runner log, no name twice, and one registration per pass.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/BuiltinVariables.h"
#include "core/Console.h"
#include "core/ErrorReport.h"
#include "core/FunctionTable.h"
#include "layer/CameraBuiltins.h"
#include "runner/builtins/Builtins.h"
#include "runner/data/GeneralInfo.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Startup.h"

namespace {

struct ExpectedName {
    std::string name;
    std::string group;
};

struct ExpectedTable {
    std::vector<ExpectedName> names;
    std::vector<std::string> labels;
};

// A comment line whose text ends in ".." is a group's label; other comment lines are notes.
ExpectedTable ReadFixture()
{
    const std::filesystem::path path = std::filesystem::path(TESTS_SOURCE_DIR) / "runner/fixtures/registration_order.txt";
    std::ifstream file(path);
    EXPECT_TRUE(file) << "cannot read " << path;
    ExpectedTable table;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty()) continue;
        if (line[0] != '#') {
            table.names.push_back({line, table.labels.empty() ? "" : table.labels.back()});
            continue;
        }
        const std::string text = line.substr(line.find_first_not_of("# "));
        if (text.size() > 2 && text.ends_with("..")) table.labels.push_back(text);
    }
    return table;
}

std::vector<std::string> RegisteredNames()
{
    std::vector<std::string> names;
    for (int32_t id = 0; id < Function_Count(); ++id) {
        FunctionEntry* entry = nullptr;
        if (Code_Function_GetEntry(id, &entry)) names.emplace_back(Function_EntryName(entry));
    }
    return names;
}

// Empty when the lists agree; otherwise the first place where they part.
std::string FirstDifference(const std::vector<ExpectedName>& expected, const std::vector<std::string>& registered)
{
    for (size_t id = 0; id < std::max(expected.size(), registered.size()); ++id) {
        const std::string want = id < expected.size() ? expected[id].name : "(nothing)";
        const std::string got = id < registered.size() ? registered[id] : "(nothing)";
        if (want == got) continue;
        std::string text = "function id " + std::to_string(id) + ": expected " + want;
        if (id < expected.size()) text += " (group " + expected[id].group + ")";
        return text + ", registered " + got;
    }
    return "";
}

// The fixture lists what a data file of the current runtime gets: its newer built-ins included.
void UseCurrentRuntime()
{
    g_GeneralInfo.majorVersion = GENERAL_CURRENT_RUNTIME_MAJOR;
}

// What start-up registers, in its order: early initialisation's built-ins, then the groups.
void RegisterAtStartUp()
{
    UseCurrentRuntime();
    RegisterCameraFunctions();
    RegisterAllFunctions();
}

class RegistrationOrder : public ::testing::Test {
protected:
    // Early initialisation reports errors at once until a data file's variable tables load; the
    // runner tests after this one raise as a loaded game does.
    void TearDown() override { ErrorReport_SetVariableTablesExist(true); }

    TErrStreamConsole m_log;
    TErrStreamConsole m_errors;
    ConsoleRedirect m_logRedirect{g_RunnerLogConsole, &m_log};
    ConsoleRedirect m_errorRedirect{g_ErrorConsole, &m_errors};
};

TEST_F(RegistrationOrder, EveryBuiltGroupRegistersItsNamesInTheFixedOrder)
{
    const ExpectedTable expected = ReadFixture();
    ASSERT_FALSE(expected.names.empty());
    RegisterAtStartUp();
    const std::vector<std::string> registered = RegisteredNames();
    EXPECT_EQ(FirstDifference(expected.names, registered), "");
    EXPECT_EQ(registered.size(), expected.names.size());
}

TEST_F(RegistrationOrder, EachGroupsLabelGoesToTheRunnerLogBeforeItThenFini)
{
    const ExpectedTable expected = ReadFixture();
    ASSERT_EQ(expected.labels.size(), 21u);
    std::string log;
    for (const std::string& label : expected.labels) log += label;
    RegisterAtStartUp();
    EXPECT_EQ(m_log.GetText(), log + "Fini\n");
}

TEST_F(RegistrationOrder, EarlyInitialisationRegistersTheCameraAndViewBuiltinsAheadOfEveryGroup)
{
    const ExpectedTable expected = ReadFixture();
    std::vector<std::string> early;
    for (const ExpectedName& name : expected.names)
        if (name.group.empty()) early.push_back(name.name);
    ASSERT_EQ(early.size(), 47u) << "33 camera built-ins and 14 view built-ins";
    EXPECT_EQ(early.front(), "camera_create");
    EXPECT_EQ(early[33], "view_get_camera");
    ASSERT_TRUE(Runner_EarlyInit());
    EXPECT_EQ(RegisteredNames(), early);
    ASSERT_TRUE(Runner_EarlyInit()) << "a second early initialisation in a pass adds nothing";
    EXPECT_EQ(RegisteredNames(), early);
    UseCurrentRuntime();
    RegisterAllFunctions();
    EXPECT_EQ(FirstDifference(expected.names, RegisteredNames()), "");
}

// Every family of the resource module is in the fixture, each name once: the module registers 210
// names.
TEST_F(RegistrationOrder, TheResourceGroupListsTheModulesNames)
{
    constexpr size_t kModuleNames = 210;
    const ExpectedTable expected = ReadFixture();
    std::vector<std::string> resource;
    for (const ExpectedName& name : expected.names)
        if (name.group == "Resource..") resource.push_back(name.name);
    EXPECT_EQ(resource.size(), kModuleNames);
    std::sort(resource.begin(), resource.end());
    EXPECT_EQ(std::adjacent_find(resource.begin(), resource.end()), resource.end()) << "a name listed twice";
}

// Only the one platform name that is registered twice on purpose, and start-up does not report it.
TEST_F(RegistrationOrder, NoNameIsRegisteredTwice)
{
    RegisterAtStartUp();
    EXPECT_EQ(Function_CheckTables(), std::vector<std::string>{"psn_account_id_for_pad"});
    EXPECT_EQ(m_errors.GetText(), "");
}

#ifdef RUNNER_TEST_BUILD
TEST_F(RegistrationOrder, ANameRegisteredTwiceIsReportedInTestBuilds)
{
    Function_Add("string_length", nullptr, 1, 0);
    UseCurrentRuntime();
    RegisterAllFunctions();
    EXPECT_EQ(m_errors.GetText(), "Built-in function registered twice: string_length\n");
}
#endif

TEST_F(RegistrationOrder, OnePassRegistersOnceAndAfterTheFreeAgainTheSame)
{
    RegisterAtStartUp();
    const std::vector<std::string> first = RegisteredNames();
    const int32_t variables = BuiltinVariable_Count();
    const int32_t instanceVariables = BuiltinVariable_InstanceCount();
    ASSERT_GT(instanceVariables, 0);
    ASSERT_GT(variables, instanceVariables);

    RegisterAtStartUp();
    EXPECT_EQ(RegisteredNames(), first);
    EXPECT_EQ(BuiltinVariable_Count(), variables);

    // The next pass of the relaunch loop starts from the one reset.
    Runtime_Reset();
    EXPECT_EQ(Function_Count(), 0);
    EXPECT_EQ(BuiltinVariable_Count(), 0);
    m_log.Clear();
    RegisterAtStartUp();
    EXPECT_EQ(RegisteredNames(), first);
    EXPECT_EQ(BuiltinVariable_InstanceCount(), instanceVariables);
    EXPECT_EQ(BuiltinVariable_Count(), variables);
    EXPECT_TRUE(m_log.GetText().ends_with("Fini\n"));
}

} // namespace
