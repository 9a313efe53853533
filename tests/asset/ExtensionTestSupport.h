#pragma once
// Extension test support: a temporary game folder holding the test extension library (built by the
// test tree as libtwltestext.so) among the game's files, the library's own view of what it saw,
// and arguments for calls. The runtime is reset and wired before every test
// (runner/TestWiring.cpp).

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "asset/Extension.h"
#include "asset/RunnerInterfaceTable.h"
#include "core/Console.h"
#include "core/OwnedValue.h"
#include "core/RValue.h"
#include "lib/LoadSave.h"
#include "runner/data/CommandLine.h"

// The game folder: "game" (the game's files, holding the library) and "save" below a temporary
// folder of the test's own, set as the file rules' directories while the holder lives.
class ExtensionGameFolder {
public:
    ExtensionGameFolder()
    {
        m_folder = std::filesystem::path(testing::TempDir()) /
                   ("extension_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder / "game");
        std::filesystem::create_directories(m_folder / "save");
        std::filesystem::copy_file(TWL_TEST_EXTENSION, m_folder / "game" / "libtwltestext.so");
        UseDirectories();
    }
    ~ExtensionGameFolder()
    {
        LoadSave_SetDirectories("", "");
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    ExtensionGameFolder(const ExtensionGameFolder&) = delete;
    ExtensionGameFolder& operator=(const ExtensionGameFolder&) = delete;

    // Sets the folder's directories again (a data file's load sets its own).
    void UseDirectories() const { LoadSave_SetDirectories((m_folder / "game").c_str(), (m_folder / "save").c_str()); }

    std::string GameFile(const std::string& name) const { return (m_folder / "game" / name).string(); }
    std::string Library() const { return GameFile("libtwltestext.so"); }

    // Whether the library is loaded in the process now.
    bool Loaded() const
    {
        void* module = dlopen(Library().c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (module != nullptr) dlclose(module);
        return module != nullptr;
    }

    // An export of the loaded library (null when it is not loaded), for reading what it saw.
    template <class F>
    F Export(const char* name) const
    {
        void* module = dlopen(Library().c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (module == nullptr) return nullptr;
        void* address = dlsym(module, name);
        dlclose(module); // the DLL layer's own load keeps it
        return reinterpret_cast<F>(address);
    }

    std::string Text(const char* query) const
    {
        const auto get = Export<const char* (*)()>(query);
        return get != nullptr ? get() : "(not loaded)";
    }
    std::string LastCall() const { return Text("ext_last_call"); }
    std::string Events() const { return Text("ext_events"); }
    void ClearLibrary() const
    {
        if (const auto clear = Export<void (*)()>("ext_clear")) clear();
    }
    // Hands the loaded library the runner interface table, as preparation would.
    void GiveInterface() const
    {
        PTRunnerInterface table{};
        Extension_Services().fillRunnerInterface(&table);
        if (const auto initialise = Export<void (*)(const PTRunnerInterface*, size_t)>("PTExtensionInitialise"))
            initialise(&table, sizeof table);
    }

protected:
    std::filesystem::path m_folder;
};

class ExtensionTest : public testing::Test, public ExtensionGameFolder {
protected:
    void SetUp() override { g_Switches = RunnerSwitches{}; }
    void TearDown() override { g_Switches = RunnerSwitches{}; }

    std::string Debug() const { return m_debug.GetText(); }
    void ClearDebug() { m_debug.Clear(); }

private:
    TErrStreamConsole m_debug;
    ConsoleRedirect m_debugRedirect{g_DebugConsole, &m_debug};
};

// A value's text for comparisons: reals as %g, strings quoted, "string without text", others by kind.
inline std::string Show(const RValue& value)
{
    char text[64];
    switch (value.Kind()) {
    case VALUE_REAL:
        std::snprintf(text, sizeof text, "%g", value.AsReal());
        return text;
    case VALUE_STRING:
        return value.AsRefString() == nullptr || value.AsRefString()->m_text == nullptr
                   ? "string without text"
                   : "\"" + std::string(value.AsRefString()->m_text) + "\"";
    default:
        return "kind " + std::to_string(value.Kind());
    }
}

// The arguments of a call, released with the holder.
class Arguments {
public:
    Arguments() = default;
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;
    ~Arguments()
    {
        for (RValue& value : m_values) RValue_Free(&value);
    }

    Arguments& Real(double real)
    {
        RValue_MakeReal(&Next(), real);
        return *this;
    }
    Arguments& String(const char* text)
    {
        RValue_MakeString(&Next(), text);
        return *this;
    }
    Arguments& Bool(bool flag)
    {
        RValue_MakeBool(&Next(), flag);
        return *this;
    }
    Arguments& Int64(int64_t number)
    {
        RValue_MakeInt64(&Next(), number);
        return *this;
    }
    Arguments& Pointer(void* pointer)
    {
        RValue_MakePtr(&Next(), pointer);
        return *this;
    }

    int Count() const { return int(m_values.size()); }
    RValue* Data() { return m_values.data(); }

private:
    RValue& Next()
    {
        m_values.reserve(16);
        m_values.emplace_back();
        RValue_MakeUndefined(&m_values.back());
        return m_values.back();
    }
    std::vector<RValue> m_values;
};
