#pragma once
// Test support for the data structures: a fixture with the ds_* built-ins in a fresh function
// table, the output and debug consoles captured, every container destroyed and every collected
// object the test made freed at the end; calls by name and readers of results.

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "../core/ObjectTestSupport.h"
#include "../core/ValueTestSupport.h"
#include "core/Console.h"
#include "core/FunctionTable.h"
#include "core/Members.h"
#include "lib/DsGrid.h"
#include "lib/DsList.h"
#include "lib/DsMap.h"
#include "lib/DsTable.h"

using TV = TestValue;

class DsFixture : public testing::Test {
protected:
    void SetUp() override
    {
        m_savedHooks = ObjectModel_Hooks();
        Members_InstallHooks();
        Code_Function_Free();
        RegisterDsFunctions();
        Ds_SetPrecision(1e-8);
        DsGrid_SetErrorChecking(true);
        // Arrays go too: one left behind would hold structs freed here, and a later
        // collection in the same process would read them.
        m_sweep.emplace(SweptArrays::Collected);
        m_output.emplace(g_ErrorConsole, &m_outputConsole);
        m_debug.emplace(g_DebugConsole, &m_debugConsole);
    }

    void TearDown() override
    {
        DS_FreeAll();
        m_debug.reset();
        m_output.reset();
        m_sweep.reset();
        Code_Function_Free();
        ObjectModel_Hooks() = m_savedHooks;
    }

public:
    // Calls a built-in by name through the table, as compiled code does.
    static TV Call(const char* name, std::initializer_list<TV> args = {})
    {
        std::vector<TV> values(args);
        return CallBuiltinByName(name, values);
    }

    // The text of the error the call raised, or "(no error)".
    static std::string Raised(const char* name, std::initializer_list<TV> args = {})
    {
        return RaisedText([&] { Call(name, args); });
    }

    static TV R(double d) { return TV::Real(d); }
    static TV S(const char* text) { return TV::String(text); }

    static double Number(const TV& value)
    {
        EXPECT_TRUE(value.get()->Kind() == VALUE_REAL || value.get()->Kind() == VALUE_BOOL)
            << DescribeValue(value.get());
        return value.get()->val;
    }

    static std::string Text(const TV& value)
    {
        const RValue* v = value.get();
        EXPECT_EQ(v->Kind(), VALUE_STRING) << DescribeValue(v);
        return v->Kind() == VALUE_STRING && v->pRefString && v->pRefString->m_text ? v->pRefString->m_text : "";
    }

    // A new array holding the values; the fixture's sweep frees it at the end of the test.
    static TV ArrayOf(std::initializer_list<TV> elements = {})
    {
        TV array = TV::Make(VALUE_ARRAY, [](RValue& v) { v.pArray = Array_Create(); });
        for (const TV& element : elements) ArrayValue_Push(array.get(), element.get());
        return array;
    }

    static bool IsUndefined(const TV& value) { return value.get()->kind == VALUE_UNDEFINED; }

    // A new container of a kind by its create built-in.
    static double NewList() { return Number(Call("ds_list_create")); }
    static double NewMap() { return Number(Call("ds_map_create")); }
    static double NewGrid(double w, double h) { return Number(Call("ds_grid_create", {R(w), R(h)})); }

    // A list holding the values, in order.
    static double ListOf(std::initializer_list<TV> values)
    {
        const double list = NewList();
        for (const TV& value : values) Call("ds_list_add", {R(list), value});
        return list;
    }

protected:
    // What the output and debug consoles received.
    std::string Output() const { return m_outputConsole.GetText(); }
    std::string Debug() const { return m_debugConsole.GetText(); }

private:
    ObjectModelHooks m_savedHooks;
    std::optional<ObjectSweepScope> m_sweep;
    TErrStreamConsole m_outputConsole;
    TErrStreamConsole m_debugConsole;
    std::optional<ConsoleRedirect> m_output;
    std::optional<ConsoleRedirect> m_debug;
};
