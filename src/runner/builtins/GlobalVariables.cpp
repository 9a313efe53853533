/*
 * Answers script reads and writes of the built-in global variables through getter and setter
 * functions listed in tables, which GlobalVariables_Register adds together with the room and OS
 * variables. Score, lives, health, captions, cursor sprite and error values live in s_state;
 * input, clock, event and path values are fetched from their own modules at the time of the read.
 * The argument variables look into an array that GlobalVariables_SetArguments must point at before
 * a script reads them. The saved game takes its part of s_state through GlobalVariables_SavedState
 * and puts it back through GlobalVariables_RestoreState, which bypasses the setters and so runs no
 * events.
 */
#include "runner/builtins/GlobalVariables.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
#include <string>
#include <unistd.h>

#include "core/Array.h"
#include "core/BuiltinVariables.h"
#include "core/Console.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/RValue.h"
#include "font/FontSettings.h"
#include "input/InputServices.h"
#include "input/InputState.h"
#include "input/PlatformInfoBuiltins.h"
#include "layer/FrameDraw.h"
#include "lib/DateTime.h"
#include "lib/FileServices.h"
#include "lib/Utf8.h"
#include "platform/Clock.h"
#include "runner/world/EventDispatch.h"
#include "runner/data/GeneralInfo.h"
#include "runner/builtins/RoomVariables.h"
#include "runner/world/FrameClock.h"
#include "runner/data/Scheduler.h"
#include "runner/data/Session.h"

// The cursor sprite is kept here, for the draw pass (GlobalVariables_CursorSprite).

namespace {

double Nearest(const RValue* value)
{
    // In the default rounding mode ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and 0.5
    // gives 0.
    return std::nearbyint(RValue_ToReal(value));
}

// The value rounded to an integer; NaN gives 0 and values beyond 32 bits the nearest end.
int32_t RoundedInt(const RValue* value)
{
    return Convert_ClampToInt32(Nearest(value));
}

// Returns true so that a getter can fill its result and report success in one statement.
bool Real(RValue* result, double value)
{
    RValue_MakeReal(result, value);
    return true;
}

// The text passes as a C string, so it ends at its first zero byte.
bool String(RValue* result, const std::string& text)
{
    RValue_MakeString(result, text.c_str());
    return true;
}

// Rounds before it compares, so 0.5 becomes 0 and is false while 0.6 becomes 1 and is true.
// Negative numbers and NaN are false.
bool HalfKind(const RValue* value)
{
    return Nearest(value) > 0.5;
}

// A string value's text, or null for any other kind.
const char* TextOf(const RValue* value)
{
    return value->Kind() == VALUE_STRING ? Convert_StringText(value) : nullptr;
}

// An empty path stays empty, so a directory that could not be found does not turn into a lone
// separator. Either kind of slash at the end is accepted; otherwise a backslash is added.
std::string WithSeparator(std::string text)
{
    if (text.empty() || (text.back() != '/' && text.back() != '\\')) text += '\\';
    return text;
}

// A borrowed view of the running call's arguments: the array is neither copied nor freed here, so
// it must outlive every read through it.
struct Arguments {
    RValue* values = nullptr;
    int32_t count = 0;
};
// There is one slot and no stack. A nested call that sets its own arguments replaces these, and
// the outer call's must be set again before its script goes on. Until the first call the count is
// 0, which keeps the null pointer from being read.
Arguments s_arguments;

// The initial values here are also what GlobalVariables_Reset returns to. A field that must
// survive a saved game has to be copied in both GlobalVariables_SavedState and
// GlobalVariables_RestoreState; the two error fields are in neither.
struct GlobalState {
    int32_t score = 0;
    int32_t lives = -1;
    double health = 100.0;
    bool showScore = true;
    bool showLives = false;
    bool showHealth = false;
    bool showScoreWritten = false;
    std::string captionScore;
    std::string captionLives;
    // The window's health caption starts with its text; the other two start empty.
    std::string captionHealth = "Health: ";
    int32_t cursorSprite = -1;
    bool errorOccurred = false;
    std::string errorLast;
};
GlobalState s_state;

// Arguments.

bool GetArgumentRelative(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, g_ArgumentRelative ? 1 : 0);
}

bool GetArgument(PTObjectBase*, int32_t index, RValue* result)
{
    // Checked against the arguments really passed: with two arguments, index 2 raises the error
    // and leaves the result unwritten.
    if (index < 0 || index >= s_arguments.count) {
        PTError("illegal access of argument, argument is not provided to script");
        return true;
    }
    RValue_Copy(result, &s_arguments.values[index]);
    return true;
}

// Writes beyond the call's arguments are ignored: the call's array holds exactly what was passed.
bool SetArgument(PTObjectBase*, int32_t index, RValue* value)
{
    // An index outside 0 to 15 is redirected to argument 0, so a write to index 20 changes the
    // first argument, if one was passed. Reads do not redirect.
    if (index < 0 || index >= 16) index = 0;
    if (index < s_arguments.count) RValue_Assign(&s_arguments.values[index], value);
    return true;
}

// With an array index the named argument reads or writes that element of argument N, under
// the array rules (a missing element, or an index into a value that is no array, is an error).
template <int32_t N>
bool GetArgumentN(PTObjectBase* self, int32_t arrayIndex, RValue* result)
{
    // Unlike an indexed read of argument, a named argument that was not passed reads as undefined
    // without an error: with two arguments, argument2 is undefined.
    if (s_arguments.count <= N) {
        RValue_MakeUndefined(result);
        return true;
    }
    return RValue_GetElement(result, &s_arguments.values[N], self, arrayIndex, false, false);
}

// A write to an argument that was not passed is dropped. The array may not be written past its
// count, since it belongs to the caller.
template <int32_t N>
bool SetArgumentN(PTObjectBase* self, int32_t arrayIndex, RValue* value)
{
    if (N < s_arguments.count) RValue_ArraySet(&s_arguments.values[N], value, self, arrayIndex);
    return true;
}

bool GetArgumentCount(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, s_arguments.count);
}

// Constants and game facts.

bool GetDebugMode(PTObjectBase*, int32_t, RValue* result)
{
    // The stored flag has the opposite sense: 0 there reads as debug_mode 1.
    return Real(result, g_GeneralInfo.debugDisabled != 0 ? 0 : 1);
}

bool GetPointerInvalid(PTObjectBase*, int32_t, RValue* result)
{
    // The pointer with every bit set, distinct from the null of pointer_null.
    RValue_MakePtr(result, reinterpret_cast<void*>(intptr_t(-1)));
    return true;
}

bool GetPointerNull(PTObjectBase*, int32_t, RValue* result)
{
    RValue_MakePtr(result, nullptr);
    return true;
}

bool GetUndefined(PTObjectBase*, int32_t, RValue* result)
{
    RValue_MakeUndefined(result);
    return true;
}

bool GetNaN(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, std::numeric_limits<double>::quiet_NaN());
}

bool GetInfinity(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, std::numeric_limits<double>::infinity());
}

bool GetGameId(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, g_GeneralInfo.gameId);
}

bool GetGameDisplayName(PTObjectBase*, int32_t, RValue* result)
{
    // A null name has to become an empty text first, because a std::string cannot be built from a
    // null pointer.
    return String(result, g_GeneralInfo.displayName != nullptr ? g_GeneralInfo.displayName : "");
}

bool GetGameProjectName(PTObjectBase*, int32_t, RValue* result)
{
    return String(result, g_GeneralInfo.gameName != nullptr ? g_GeneralInfo.gameName : "");
}

bool GetGameSaveId(PTObjectBase*, int32_t, RValue* result)
{
    return String(result, WithSeparator(GetSaveDirectory()));
}

bool GetWorkingDirectory(PTObjectBase*, int32_t, RValue* result)
{
    // Comes from the file services' data directory; the process's own current directory is not
    // asked here.
    return String(result, WithSeparator(GetDataFileDirectory()));
}

bool GetTempDirectoryVariable(PTObjectBase*, int32_t, RValue* result)
{
    return String(result, WithSeparator(GetTempDirectory()));
}

bool GetProgramDirectory(PTObjectBase*, int32_t, RValue* result)
{
    // Worked out at the first read and kept for the rest of the process. The link names the
    // executable, so /opt/game/runner yields /opt/game. The error code overload avoids an
    // exception: when the link cannot be read, the directory is empty and program_directory reads
    // as an empty string.
    static const std::string s_directory = [] {
        std::error_code error;
        const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
        return error ? std::string() : path.parent_path().string();
    }();
    return String(result, WithSeparator(s_directory));
}

bool GetApplicationSurface(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, AppSurface_Id());
}

bool GetFontTexturePageSize(PTObjectBase*, int32_t, RValue* result)
{
    // Given to scripts as a 64-bit integer, while most numeric variables here are reals.
    RValue_MakeInt64(result, Font_Settings().texturePageSize);
    return true;
}

bool SetFontTexturePageSize(PTObjectBase*, int32_t, RValue* value)
{
    // The value goes straight to the clamp, without the rounding to nearest that RoundedInt does
    // first.
    Font_Settings().texturePageSize = Convert_ClampToInt32(RValue_ToReal(value));
    return true;
}

// Score, lives, health, captions.

bool GetScore(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, s_state.score);
}

bool SetScore(PTObjectBase*, int32_t, RValue* value)
{
    s_state.score = RoundedInt(value);
    return true;
}

bool GetLives(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, s_state.lives);
}

constexpr int32_t kEventOther = 7;
constexpr int32_t kOtherNoMoreLives = 6;
constexpr int32_t kOtherNoMoreHealth = 9;

// The event runs only when lives cross from 1 or more to 0 or less: 3 to 0 runs it, while 0 to -1
// or the starting -1 to 0 does not.
bool SetLives(PTObjectBase*, int32_t, RValue* value)
{
    const int32_t old = s_state.lives;
    // Stored before the event runs, so handlers read the new count and may set it again; storing
    // it afterwards would overwrite what they set.
    s_state.lives = RoundedInt(value);
    if (old >= 1 && s_state.lives <= 0) PerformEventAll(kEventOther, kOtherNoMoreLives);
    return true;
}

bool GetHealth(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, s_state.health);
}

// Health keeps its fraction, so 0.4 still counts as above zero and going from 0.4 to 0 runs the
// event. NaN runs nothing, since it compares false both as the new value and later as the old one.
bool SetHealth(PTObjectBase*, int32_t, RValue* value)
{
    const double old = s_state.health;
    s_state.health = RValue_ToReal(value);
    if (old > 0.0 && s_state.health <= 0.0) PerformEventAll(kEventOther, kOtherNoMoreHealth);
    return true;
}

// The field is a template argument, so each flag gets a plain function of its own that fits a
// table row without extra data.
template <bool GlobalState::*Field>
bool GetFlag(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, s_state.*Field ? 1 : 0);
}

template <bool GlobalState::*Field>
bool SetFlag(PTObjectBase*, int32_t, RValue* value)
{
    s_state.*Field = HalfKind(value);
    return true;
}

// Stands in for SetFlag because it must also record that show_score was written. Any write counts,
// even one that stores the value already there.
bool SetShowScore(PTObjectBase*, int32_t, RValue* value)
{
    s_state.showScore = HalfKind(value);
    s_state.showScoreWritten = true;
    return true;
}

template <std::string GlobalState::*Field>
bool GetText(PTObjectBase*, int32_t, RValue* result)
{
    return String(result, s_state.*Field);
}

// Only string values are taken; other kinds leave the text as it is.
template <std::string GlobalState::*Field>
bool SetText(PTObjectBase*, int32_t, RValue* value)
{
    if (const char* text = TextOf(value)) s_state.*Field = text;
    return true;
}

template <int32_t GlobalState::*Field>
bool GetInt(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, s_state.*Field);
}

// Rounds and clamps as RoundedInt does, so NaN stores 0.
template <int32_t GlobalState::*Field>
bool SetInt(PTObjectBase*, int32_t, RValue* value)
{
    s_state.*Field = RoundedInt(value);
    return true;
}

// Input: the frame's state through the input module's accessors (device 0 for the mouse).

template <bool isX>
bool GetMousePosition(PTObjectBase*, int32_t, RValue* result)
{
    // Both coordinates are fetched together and isX picks one. They start at 0 so that they hold a
    // defined value before the call.
    int x = 0, y = 0;
    Input_Services().roomPosition(0, &x, &y);
    return Real(result, isX ? x : y);
}

// The input accessor is a template argument, which adapts its signature to that of a table getter.
template <int32_t (*get)(int device)>
bool GetMouseValue(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, get(0));
}

template <void (*set)(int32_t value, int device)>
bool SetMouseValue(PTObjectBase*, int32_t, RValue* value)
{
    set(RoundedInt(value), 0);
    return true;
}

template <int32_t (*get)()>
bool GetKeyValue(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, get());
}

template <void (*set)(int32_t value)>
bool SetKeyValue(PTObjectBase*, int32_t, RValue* value)
{
    set(RoundedInt(value));
    return true;
}

bool GetKeyboardLastChar(PTObjectBase*, int32_t, RValue* result)
{
    std::string text;
    // The last character is kept as a code point and encoded as UTF-8 on each read: 233 becomes a
    // two-byte string.
    Utf8_Append(text, uint32_t(IO_GetLastChar()));
    return String(result, text);
}

// The string's first character, whole (an empty string gives 0); other kinds change nothing.
bool SetKeyboardLastChar(PTObjectBase*, int32_t, RValue* value)
{
    const char* text = TextOf(value);
    if (text != nullptr) IO_SetLastChar(int32_t(utf8_extract_char(&text)));
    return true;
}

bool GetKeyboardString(PTObjectBase*, int32_t, RValue* result)
{
    RValue_MakeString(result, IO_GetKeyboardString());
    return true;
}

bool SetKeyboardString(PTObjectBase*, int32_t, RValue* value)
{
    // Differs from SetText for values that are not strings: the call is still made, with null for
    // the text.
    IO_SetKeyboardString(TextOf(value));
    return true;
}

// Clock.

bool GetFps(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, g_FrameClock.measuredFps);
}

// The rate the last frame's work alone would allow, whatever the wait added to it.
bool GetFpsReal(PTObjectBase*, int32_t, RValue* result)
{
    // The work time is in microseconds: 4000 gives 250. The floor of 1 prevents a division by zero
    // and caps the result at 1,000,000.
    return Real(result, 1'000'000.0 / double(std::max<int64_t>(g_FrameClock.lastWork, 1)));
}

// The runner's clock, so that a run on a fake clock reads the same times again.
bool GetCurrentTime(PTObjectBase*, int32_t, RValue* result)
{
    // The division is done on integers, so the result is whole milliseconds rounded down: 1999
    // microseconds read as 1.
    return Real(result, double(Clock_Microseconds() / 1000));
}

// In local time or UTC as the dates' time-zone setting says.
template <int tm::*Field, int Offset>
bool GetCalendar(PTObjectBase*, int32_t, RValue* result)
{
    // The offset turns the C library's counting into the usual one: tm_year counts from 1900 and
    // tm_mon from 0, so 124 and 0 read as 2024 and 1. The weekday keeps 0 for Sunday. The time is
    // asked for on every read, so two variables read in turn can fall on either side of a change
    // of minute or day.
    const tm parts = GetCurrentTm();
    return Real(result, parts.*Field + Offset);
}

// Events and errors.

// The action of the event being run: an event runs its first action record only (the loader
// reads no other), so it is action 0 in and outside every event.
bool GetEventAction(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, 0);
}

bool GetEventType(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, g_EventType);
}

bool GetEventNumber(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, g_EventNumber);
}

bool GetEventObject(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, g_EventObject);
}

bool SetErrorOccurred(PTObjectBase*, int32_t, RValue* value)
{
    // Compares without rounding, so 0.5 is true here although the show flags take it as false.
    s_state.errorOccurred = RValue_ToReal(value) >= 0.5;
    return true;
}

// Ties a name to its argument number. The two are given separately, so each row's number must
// match the digits in its name.
template <int32_t N>
constexpr BuiltinVariableRow ArgumentRow(const char* name)
{
    return {name, GetArgumentN<N>, SetArgumentN<N>, 0};
}

// A row with a null setter offers no way to write the variable.
const BuiltinVariableRow kArgumentsAndConstants[] = {
    {"argument_relative", GetArgumentRelative, nullptr, 0},
    {"argument", GetArgument, SetArgument, 0},
    ArgumentRow<0>("argument0"),
    ArgumentRow<1>("argument1"),
    ArgumentRow<2>("argument2"),
    ArgumentRow<3>("argument3"),
    ArgumentRow<4>("argument4"),
    ArgumentRow<5>("argument5"),
    ArgumentRow<6>("argument6"),
    ArgumentRow<7>("argument7"),
    ArgumentRow<8>("argument8"),
    ArgumentRow<9>("argument9"),
    ArgumentRow<10>("argument10"),
    ArgumentRow<11>("argument11"),
    ArgumentRow<12>("argument12"),
    ArgumentRow<13>("argument13"),
    ArgumentRow<14>("argument14"),
    ArgumentRow<15>("argument15"),
    {"argument_count", GetArgumentCount, nullptr, 0},
    {"debug_mode", GetDebugMode, nullptr, 0},
    {"pointer_invalid", GetPointerInvalid, nullptr, 0},
    {"pointer_null", GetPointerNull, nullptr, 0},
    {"undefined", GetUndefined, nullptr, 0},
    {"NaN", GetNaN, nullptr, 0},
    {"infinity", GetInfinity, nullptr, 0},
};

const BuiltinVariableRow kScoreAndGame[] = {
    {"score", GetScore, SetScore, 0},
    {"lives", GetLives, SetLives, 0},
    {"health", GetHealth, SetHealth, 0},
    {"game_id", GetGameId, nullptr, 0},
    {"game_display_name", GetGameDisplayName, nullptr, 0},
    {"game_project_name", GetGameProjectName, nullptr, 0},
    {"game_save_id", GetGameSaveId, nullptr, 0},
    {"working_directory", GetWorkingDirectory, nullptr, 0},
    {"temp_directory", GetTempDirectoryVariable, nullptr, 0},
    {"program_directory", GetProgramDirectory, nullptr, 0},
};

// The mouse and keyboard rows name the input functions directly; a wrong pairing of getter and
// setter would still compile, as the signatures are alike.
const BuiltinVariableRow kInput[] = {
    {"mouse_x", GetMousePosition<true>, nullptr, 0},
    {"mouse_y", GetMousePosition<false>, nullptr, 0},
    {"mouse_button", GetMouseValue<IO_GetMouseButton>, SetMouseValue<IO_SetMouseButton>, 0},
    {"mouse_lastbutton", GetMouseValue<IO_GetMouseLastButton>, SetMouseValue<IO_SetMouseLastButton>, 0},
    {"keyboard_key", GetKeyValue<IO_GetCurrentKey>, SetKeyValue<IO_SetCurrentKey>, 0},
    {"keyboard_lastkey", GetKeyValue<IO_GetLastKey>, SetKeyValue<IO_SetLastKey>, 0},
    {"keyboard_lastchar", GetKeyboardLastChar, SetKeyboardLastChar, 0},
    {"keyboard_string", GetKeyboardString, SetKeyboardString, 0},
};

// After the OS variables.
const BuiltinVariableRow kCursorClockEvents[] = {
    {"cursor_sprite", GetInt<&GlobalState::cursorSprite>, SetInt<&GlobalState::cursorSprite>, 0},
    {"show_score", GetFlag<&GlobalState::showScore>, SetShowScore, 0},
    {"show_lives", GetFlag<&GlobalState::showLives>, SetFlag<&GlobalState::showLives>, 0},
    {"show_health", GetFlag<&GlobalState::showHealth>, SetFlag<&GlobalState::showHealth>, 0},
    {"caption_score", GetText<&GlobalState::captionScore>, SetText<&GlobalState::captionScore>, 0},
    {"caption_lives", GetText<&GlobalState::captionLives>, SetText<&GlobalState::captionLives>, 0},
    {"caption_health", GetText<&GlobalState::captionHealth>, SetText<&GlobalState::captionHealth>, 0},
    {"fps", GetFps, nullptr, 0},
    {"fps_real", GetFpsReal, nullptr, 0},
    {"current_time", GetCurrentTime, nullptr, 0},
    {"current_year", GetCalendar<&tm::tm_year, 1900>, nullptr, 0},
    {"current_month", GetCalendar<&tm::tm_mon, 1>, nullptr, 0},
    {"current_day", GetCalendar<&tm::tm_mday, 0>, nullptr, 0},
    {"current_weekday", GetCalendar<&tm::tm_wday, 0>, nullptr, 0},
    {"current_hour", GetCalendar<&tm::tm_hour, 0>, nullptr, 0},
    {"current_minute", GetCalendar<&tm::tm_min, 0>, nullptr, 0},
    {"current_second", GetCalendar<&tm::tm_sec, 0>, nullptr, 0},
    {"event_type", GetEventType, nullptr, 0},
    {"event_number", GetEventNumber, nullptr, 0},
    {"event_object", GetEventObject, nullptr, 0},
    {"event_action", GetEventAction, nullptr, 0},
    {"error_occurred", GetFlag<&GlobalState::errorOccurred>, SetErrorOccurred, 0},
    {"error_last", GetText<&GlobalState::errorLast>, SetText<&GlobalState::errorLast>, 0},
    {"application_surface", GetApplicationSurface, nullptr, 0},
    {"font_texture_page_size", GetFontTexturePageSize, SetFontTexturePageSize, 0},
};

} // namespace

void GlobalVariables_Register()
{
    // The tables are added in a fixed sequence, with the room and OS variables between the ones
    // defined here. A new row belongs in the table that gives it the right place in that sequence.
    BuiltinVariable_AddTable(kArgumentsAndConstants);
    RoomVariables_RegisterRoom();
    BuiltinVariable_AddTable(kScoreAndGame);
    RoomVariables_RegisterRoomState();
    RoomVariables_RegisterBackgroundsAndViews();
    BuiltinVariable_AddTable(kInput);
    RegisterOSVariables();
    BuiltinVariable_AddTable(kCursorClockEvents);
}

// Keeps the pointer, not a copy, so writes to arguments reach the caller's array. Call it before
// the script body runs; a count of 0 makes every argument count as not passed.
void GlobalVariables_SetArguments(RValue* args, int32_t count, bool relative)
{
    s_arguments = {args, count};
    g_ArgumentRelative = relative;
}

// Runs no events, although lives drop back to -1. The arguments, the font settings and the input
// state are held elsewhere and stay as they are.
void GlobalVariables_Reset()
{
    s_state = GlobalState{};
}

// Takes everything in s_state except the error flag and error text.
SavedGlobalState GlobalVariables_SavedState()
{
    SavedGlobalState saved;
    saved.score = s_state.score;
    saved.showScore = s_state.showScore;
    saved.showScoreWritten = s_state.showScoreWritten;
    saved.captionScore = s_state.captionScore;
    saved.lives = s_state.lives;
    saved.showLives = s_state.showLives;
    saved.captionLives = s_state.captionLives;
    saved.health = s_state.health;
    saved.showHealth = s_state.showHealth;
    saved.captionHealth = s_state.captionHealth;
    saved.cursorSprite = s_state.cursorSprite;
    return saved;
}

// Writes the fields directly: restoring 0 lives over 3 must not run the no-more-lives event, and
// the record of show_score having been written must come from the save, not from this assignment.
void GlobalVariables_RestoreState(const SavedGlobalState& saved)
{
    s_state.score = saved.score;
    s_state.showScore = saved.showScore;
    s_state.showScoreWritten = saved.showScoreWritten;
    s_state.captionScore = saved.captionScore;
    s_state.lives = saved.lives;
    s_state.showLives = saved.showLives;
    s_state.captionLives = saved.captionLives;
    s_state.health = saved.health;
    s_state.showHealth = saved.showHealth;
    s_state.captionHealth = saved.captionHealth;
    s_state.cursorSprite = saved.cursorSprite;
}

void GlobalVariables_LogWorkingDirectory(const std::string& directory)
{
    // An unknown directory prints nothing, not even the frame lines.
    if (directory.empty()) return;
    const std::string frame(73, '#');
    g_RunnerLogConsole->Output("%s\n", frame.c_str());
    // The path is passed as an argument, not as the format, so a percent sign in a folder name
    // prints as it is.
    g_RunnerLogConsole->Output("####!!!!$$$$$$ pwd - %s\n", directory.c_str());
    g_RunnerLogConsole->Output("%s\n", frame.c_str());
}

int32_t GlobalVariables_Score()
{
    return s_state.score;
}

int32_t GlobalVariables_CursorSprite()
{
    return s_state.cursorSprite;
}

// May be negative: it starts at -1 and no setter limits it to 0.
int32_t GlobalVariables_Lives()
{
    return s_state.lives;
}

// The unrounded value, which nothing here keeps within 0 to 100.
double GlobalVariables_Health()
{
    return s_state.health;
}
