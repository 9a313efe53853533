/*
 * Gives each input library test a loaded game with the library not set up, and takes it all down
 * afterwards. SetUp loads a one-room game, keeps the lines logged on the way and then empties the
 * global object. A test picks its platform and configuration next and calls Initialize last,
 * because start-up acts on both. The free functions at the end build the exact texts and the
 * configuration tables that tests compare with or start from.
 */
#include "InputLibTestSupport.h"

#include "EmptyGlobalObject.h"
#include "Pack.h"
#include "input/Dialogs.h"
#include "runner/shell/RuntimeReset.h"

using namespace twl;
using namespace inputlib;

namespace {

TWL_NAME(inputlib_test_caller);

} // namespace

void InputLibTest::SetUp()
{
    ScriptLibraryTest::SetUp();
    PackGame game;
    game.general.name = "inputlib_tests";
    game.general.roomOrder = {0};
    PackRoom room;
    room.name = "rm_inputlib";
    game.rooms = {room};
    LoadLibraryGame(game);
    // Taken before the test begins, so that its first NewLines holds nothing from the load.
    m_loadLines = NewLines();
    EmptyGlobals();
    Dialogs_SetBackEnd(&m_dialogs);
}

void InputLibTest::TearDown()
{
    // The dialog back end and the configuration table are members of this fixture, so their
    // addresses are given up while the fixture still exists.
    Dialogs_Reset();
    InputConfig_ClearOsType();
    InputConfig_Replace(nullptr);
    Runtime_Reset();
    LoaderTest::TearDown();
}

PTObjectBase* InputLibTest::Caller()
{
    if (!m_caller) {
        const Value caller = Struct({});
        SetGlobal(n_inputlib_test_caller, caller); // held where the collector sees it
        m_caller = caller.Raw()->AsObject();
    }
    return m_caller;
}

void InputLibTest::Initialize()
{
    EXPECT_TRUE(Run(twl_Script___input_initialize) == Bool(true));
}

void InputLibTest::EmptyGlobals()
{
    // The time source of the library's last start-up goes with it: a library not set up ticks
    // nothing.
    static const Function kIsNumeric("is_numeric");
    static const Function kDestroy("time_source_destroy");
    // The handle is kept in a global, so it has to be read before the globals go; a library never
    // set up has no number there and nothing to destroy.
    const Value source = GetGlobal(n___input_time_source);
    if (Call(kIsNumeric, nullptr, nullptr, source)) Call(kDestroy, nullptr, nullptr, source);
    EmptyGlobalObject();
    // The global that kept the caller alive is gone, so the raw pointer must not be used again.
    m_caller = nullptr;
}

void InputLibTest::UsePlatform(double osType)
{
    InputConfig_OverrideOsType(osType);
}

void InputLibTest::UseConfig(const InputConfigTable& table)
{
    // Copied because the library is given an address, and the table passed in may be a test's
    // local.
    m_config = table;
    InputConfig_Replace(&m_config);
}

std::string InputLibTest::ThrownMessage(const PTTWLException& error)
{
    const Value thrown = Value::CopyOf(&error.GetValue());
    if (bool(Call(f_is_struct, nullptr, nullptr, thrown)) && ExistsByName(thrown, "message"_s))
        return GetByName(thrown, "message"_s).ToText();
    return MessageOf(error);
}

bool InputLibTest::GlobalExists(const char* name)
{
    static const Function kExists("variable_global_exists");
    return bool(Call(kExists, nullptr, nullptr, String(name)));
}

void InputLibTest::RunGlobalScript(GlobalScriptFunction script)
{
    Value result = Undefined();
    script(GlobalObject, GlobalObject, result.Raw());
}

bool InputLibTest::BoundToTheGlobalObject(const Value& method, CompiledFunction function)
{
    static const Function kGetSelf("method_get_self");
    static const Function kGetIndex("method_get_index");
    // The function is compared by the index of a fresh method made from it, so no index number is
    // written down here.
    return Call(kGetSelf, nullptr, nullptr, method) == Object(GlobalObject) &&
           Call(kGetIndex, nullptr, nullptr, method) == Call(kGetIndex, nullptr, nullptr, Method(function));
}

std::string InputError(const std::string& text)
{
    // The closing newline and space belong to the message, and tests compare it whole.
    return "Input 5.3.1:\n" + text + "\n ";
}

std::set<std::string> MemberNames(const Value& structure)
{
    static const Function kNames("variable_struct_get_names");
    const Value names = Call(kNames, nullptr, nullptr, structure);
    std::set<std::string> set;
    for (int32_t i = 0; i < Call(f_array_length, nullptr, nullptr, names).ToInt32(); ++i)
        set.insert(names.At(i).ToText());
    return set;
}

Lines InputLines(const Lines& lines)
{
    Lines traces;
    for (const std::string& line : lines)
        if (line.rfind("Input: ", 0) == 0) traces.push_back(line);
    return traces;
}

std::string InputTrace(const std::string& text)
{
    return "Input: " + text;
}

InputConfigTable GameConfigWithDatabases()
{
    InputConfigTable table = InputConfig_GameTable();
    table.INPUT_SDL2_DATABASE_PATH = kInputLibraryDefaults.INPUT_SDL2_DATABASE_PATH;
    table.INPUT_CONTROLLER_TYPE_PATH = kInputLibraryDefaults.INPUT_CONTROLLER_TYPE_PATH;
    table.INPUT_BLACKLIST_PATH = kInputLibraryDefaults.INPUT_BLACKLIST_PATH;
    return table;
}

InputConfigTable GameConfigWithAutomaticNames()
{
    InputConfigTable table = InputConfig_GameTable();
    table.INPUT_AUTO_PROFILE_FOR_MIXED = InputConstant::Text("mixed");
    table.INPUT_AUTO_PROFILE_FOR_MULTIDEVICE = InputConstant::Text("multidevice");
    table.INPUT_CURSOR_VERB_UP = InputConstant::Text("aim_up");
    table.INPUT_CURSOR_VERB_DOWN = InputConstant::Text("aim_down");
    table.INPUT_CURSOR_VERB_LEFT = InputConstant::Text("aim_left");
    table.INPUT_CURSOR_VERB_RIGHT = InputConstant::Text("aim_right");
    return table;
}
