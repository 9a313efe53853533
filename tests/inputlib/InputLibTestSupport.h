#pragma once
// Input library test support: a game of the test program loaded through both passes (so the
// library's global scripts ran and its scripts are bound), then the global object emptied, so
// every test starts with the library not set up; the platform and the configuration as the test
// chooses them; the scripted dialog back end; calls of the library through the kit; the text of
// the error a call raises; and the lines the debug console received.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ScopedEnv.h"
#include "ScriptLibraryTestSupport.h"
#include "inputlib/InputInternal.h"
#include "platform/DialogScripted.h"
#include "script/CodeTable.h"

class InputLibTest : public ScriptLibraryTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // name(args...) of the library, called by the test's caller (a struct).
    template <class... A>
    twl::Value Run(CompiledFunction script, const A&... args)
    {
        return twl::Call(script, Caller(), nullptr, args...);
    }
    // binding.method(args...), called by the test's caller.
    template <class... A>
    twl::Value Do(const twl::Value& binding, const twl::Name& method, const A&... args)
    {
        return twl::CallMember(binding, method, Caller(), args...);
    }
    PTObjectBase* Caller();

    // The library set up (its stand-in), on the platform chosen, with the configuration chosen.
    void Initialize();
    // The global object emptied again, the library's time source destroyed: the library is not set
    // up (and the caller is a new one).
    void EmptyGlobals();
    // os_type as the library reads it, from here on (the runner's again after the test).
    static void UsePlatform(double osType);
    // The configuration table the library reads, from here on (the game's again after the test).
    void UseConfig(const inputlib::InputConfigTable& table);

    // The message of the error body raises, or "(no error)", where the error may be passed on as it
    // was caught (a failed start-up's): a thrown exception struct gives its message.
    template <class F>
    static std::string ThrownMessageOf(F&& body)
    {
        try {
            body();
        } catch (const PTTWLException& error) {
            return ThrownMessage(error);
        }
        return "(no error)";
    }
    static std::string ThrownMessage(const PTTWLException& error);

    // Whether the global of that name holds a value.
    static bool GlobalExists(const char* name);
    // A script file's global script, run as the load runs it (on the global object).
    static void RunGlobalScript(GlobalScriptFunction script);
    // Whether the value is a method of the function bound to the global object, as a script
    // file's global script hands its functions out.
    static bool BoundToTheGlobalObject(const twl::Value& method, CompiledFunction function);

    // What the debug console received while the game loaded.
    Lines m_loadLines;
    // The answers the library's boxes and questions get, and what they were asked.
    DialogScripted m_dialogs;

private:
    inputlib::InputConfigTable m_config;
    PTObjectBase* m_caller = nullptr;
};

// The environment variables the library's start-up reads, unset for a scope.
struct UnsetInputEnvironment {
    ScopedEnv config{"SDL_GAMECONTROLLERCONFIG", nullptr};
    ScopedEnv labels{"SDL_GAMECONTROLLER_USE_BUTTON_LABELS", nullptr};
    ScopedEnv steam{"SteamEnv", nullptr};
    ScopedEnv configurator{"EnableConfiguratorSupport", nullptr};
    ScopedEnv ignore{"SDL_GAMECONTROLLER_IGNORE_DEVICES", nullptr};
};

// The names of a struct's members.
std::set<std::string> MemberNames(const twl::Value& structure);

// The lines of the library's traces among lines ("Input: ..."), in order.
Lines InputLines(const Lines& lines);

// An error report of the library, as the error's message: "Input 5.3.1:\n" + text + "\n ".
std::string InputError(const std::string& text);
// A trace line of the library.
std::string InputTrace(const std::string& text);

// The lane game's configuration with what the game leaves unnamed named, for the tests of what the
// library does with those names: the gamepad databases under the library's default file names
// ("sdl2.txt", "controllertypes.csv", "controllerblacklist.csv"); the automatic profiles of the
// mixed and multidevice source modes ("mixed" and "multidevice", which no profile of the game is)
// and the cursor verbs ("aim_up", "aim_down", "aim_left", "aim_right", which no verb of the game
// is).
inputlib::InputConfigTable GameConfigWithDatabases();
inputlib::InputConfigTable GameConfigWithAutomaticNames();
