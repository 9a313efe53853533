// The native cursor family against the fake extension, on the null graphics device (surfaces and
// draws without pixels): game start's two initialisations, then the edge cases of the set-up, the
// creating scripts, the control scripts and the compatibility wrappers as one table, each case
// from a fake that has forgotten its calls and answers.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "ScriptError.h"
#include "game/NativeCursorInternal.h"

namespace {

using namespace twl;
using namespace game;

TWL_FUNCTION(asset_get_index);
TWL_FUNCTION(buffer_delete);
TWL_FUNCTION(buffer_fill);

// Its eight bytes all differ and it lies above 2^53 with a low byte of 8, so a handle cut to 32
// bits, put in the wrong byte order or passed through a double would come back changed.
constexpr uint64_t kWideHandle = 0x0102030405060708ull;

// Fixture for both tests. The helpers below shorten calls into the game's scripts and built-in
// functions. FakeCursor() stands in for the extension: it logs each call, with its name, size,
// record and path, and hands back the answers queued for that name.
class NativeCursor : public GameTest {
protected:
    NativeCursor() : GameTest(GameDevice::null) {}

    template <class... A>
    static Value Script(CompiledFunction script, const A&... args)
    {
        return Call(script, nullptr, nullptr, args...);
    }
    template <class... A>
    static Value Builtin(const Function& function, const A&... args)
    {
        return Call(function, nullptr, nullptr, args...);
    }
    // asset_get_index answers -1 for a name it does not know, so a test checks the result for >= 0
    // before it uses the sprite.
    static Value Sprite(const char* name) { return Builtin(f_asset_get_index, String(name)); }

    // A live handle the fake made: native_cursor_create_empty answered with it.
    Value NewCursor(uint64_t handle)
    {
        // The answer is a result of 1 and the handle; a handle of 0 here would make the script
        // return undefined instead of a cursor.
        FakeCursor().Answer("native_cursor_create_empty_raw", 1, handle);
        const Value cursor = Script(twl_Script_native_cursor_create_empty);
        // The creating call is dropped from the log, so a case counts its own calls from 0. The
        // reset also forgets queued answers, so a case must queue its own after NewCursor, not
        // before.
        FakeCursor().Reset();
        return cursor;
    }
    // Reads the handle as a 64-bit integer, not through Number: a double holds 53 significant bits
    // and would round a handle such as kWideHandle.
    static uint64_t HandleOf(const Value& cursor)
    {
        return uint64_t(Builtin(f_int64, Get(cursor, n___ptr__)).ToInt64());
    }
    // This member hides the function of the same name, which is why the body spells out ::game::.
    // The address holds only until the buffer is resized or deleted, so compare it with a record
    // made while the buffer had that size.
    static uint64_t AddressOf(const Value& buffer)
    {
        return uint64_t(Builtin(f_int64, ::game::AddressOf(buffer, nullptr, nullptr)).ToInt64());
    }
    static double Number(const Value& value) { return value.ToReal(); }
    // The exchange buffer filled with 0xEE, so that bytes a record leaves unwritten show.
    static Value MarkedExchangeBuffer()
    {
        // The buffer filled here is the one the scripts write to afterwards, because
        // PrepareExchangeBuffer keeps an existing buffer that is large enough. A caller can
        // therefore ignore the returned value and still have its marks in place.
        const Value buffer = PrepareExchangeBuffer(kCreatePixelsRecord, nullptr, nullptr);
        // Starts at offset 0 with type 1, which is buffer_u8, so each byte of the record gets the
        // mark.
        Builtin(f_buffer_fill, buffer, Real(0), Real(1), Real(0xEE), Real(kCreatePixelsRecord));
        return buffer;
    }
    // Returns a copy, so a list that a case holds stays as it was when later calls or a reset
    // change the fake.
    std::vector<CursorCall> Calls() { return FakeCursor().Calls(); }
    std::vector<std::string> Names() { return FakeCursor().Names(); }
};

TEST_F(NativeCursor, GameStartRunsTheLibrarysAndTheScriptFilesInitialisations)
{
    // Without the loaded fake there is no log to judge, so the test stops here.
    ASSERT_TRUE(FakeCursor().Loaded());
    const std::vector<CursorCall> calls = Calls();
    // An assertion rather than an expectation, since the lines below index the first call.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].function, "native_cursor_preinit_raw");
    // No window in the tests: window_handle() is the null pointer, handed on as such.
    EXPECT_EQ(calls[0].pointer, nullptr);
    EXPECT_EQ(calls[0].flag, 1);
    // The number of directories in the search list; the second test walks the same three by index.
    EXPECT_EQ(GlobalNumber(n_g_native_cursor_dirn), 3);
    EXPECT_TRUE(Builtin(f_buffer_exists, GetGlobal(n_g_native_cursor_buf)));
    EXPECT_EQ(Number(Builtin(f_buffer_get_size, GetGlobal(n_g_native_cursor_buf))), 16);
    // The script file's initialisation declared the wrappers' cursor; the global script left the
    // exchange buffer undefined, and no call has made it yet.
    EXPECT_TRUE(Builtin(f_variable_global_exists, String("__native_cursor_compat_current")));
    EXPECT_TRUE(GetGlobal(n___native_cursor_compat_current).IsUndefined());
    EXPECT_TRUE(GetGlobal(n___native_cursor_buffer).IsUndefined());
}

// The cases share one running game. The fake is reset between them, but the globals are not: the
// exchange buffer, the staging buffer and the wrappers' current cursor carry over. Order therefore
// matters, and a case that needs a certain start must set it up itself.
TEST_F(NativeCursor, TheFamilysEdgeCases)
{
    ASSERT_TRUE(FakeCursor().Loaded());
    const Value spriteTwo = Sprite("spr_cursor_two");
    const Value spriteNone = Sprite("spr_cursor_none");
    ASSERT_GE(Number(spriteTwo), 0);
    ASSERT_GE(Number(spriteNone), 0);
    const Value white = Real(c_white);
    // The two texts a handle check can stop with: this prefix followed by the value as text, or
    // the fixed sentence below. The cases compare the whole text, so a changed word or full stop
    // fails them.
    const std::string expected = "Expected a native_cursor, got ";
    const std::string destroyed = "This native_cursor is destroyed.";

    // The lambdas hold references to the locals above, which is sound because the table is run at
    // the end of this same function.
    const struct {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"the exchange buffer: 8 bytes made, grown to 41, kept at 41 by 1 and put at its start",
         [&] {
             // Holds only while this is the first case to need the exchange buffer; a case placed
             // before it that calls one of the record-writing scripts would have made the buffer
             // already.
             ASSERT_TRUE(GetGlobal(n___native_cursor_buffer).IsUndefined());
             const Value made = PrepareExchangeBuffer(8, nullptr, nullptr);
             EXPECT_EQ(Number(Builtin(f_buffer_get_size, made)), 8);
             // Moves the position to 8, so that the 0 read after the next preparation comes from a
             // seek and not from a buffer nobody has written to.
             Builtin(f_buffer_write, made, Real(buffer_u64), Real(1));
             const Value grown = PrepareExchangeBuffer(41, nullptr, nullptr);
             // The same buffer number is expected after growing, so a value held from before the
             // growth still names the exchange buffer.
             EXPECT_TRUE(grown == made);
             EXPECT_EQ(Number(Builtin(f_buffer_get_size, grown)), 41);
             EXPECT_EQ(Number(Builtin(f_buffer_tell, grown)), 0);
             Builtin(f_buffer_write, grown, Real(buffer_u64), Real(1));
             // A request below the present size must not shrink the buffer: 1 after 41 leaves 41.
             const Value kept = PrepareExchangeBuffer(1, nullptr, nullptr);
             EXPECT_TRUE(kept == made);
             EXPECT_EQ(Number(Builtin(f_buffer_get_size, kept)), 41);
             EXPECT_EQ(Number(Builtin(f_buffer_tell, kept)), 0);
             EXPECT_TRUE(Calls().empty());
         }},
        {"the search list: each directory ends in one separator, a start again builds it anew and keeps "
         "the staging buffer",
         [&] {
             // In the order in which the search list must hold them: the program's directory, the
             // working directory, the save area.
             const Value sources[] = {
                 Builtin(f_filename_dir, Builtin(f_parameter_string, Real(0))),
                 GetGlobal(n_working_directory),
                 GetGlobal(n_game_save_id),
             };
             // The test for empty text comes first because back() on an empty string is undefined
             // behaviour. Empty text counts as having no separator.
             const auto endsInSeparator = [](const std::string& text) {
                 return !text.empty() && (text.back() == '/' || text.back() == '\\');
             };
             const auto check = [&] {
                 for (int i = 0; i < 3; ++i) {
                     SCOPED_TRACE(i);
                     const std::string source = sources[i].ToText();
                     const std::string entry = GetGlobal(n_g_native_cursor_dirs, Real(i)).ToText();
                     // A source that already ends in a separator is taken as it is, so no double
                     // slash arises; the empty program directory becomes "/".
                     EXPECT_EQ(entry, endsInSeparator(source) ? source : source + "/");
                 }
             };
             check();
             // Both rules are met: the working directory and the save area end in a slash, the
             // program's directory (empty: the tests have no command line) does not.
             EXPECT_TRUE(endsInSeparator(sources[1].ToText()) && endsInSeparator(sources[2].ToText()));
             EXPECT_FALSE(endsInSeparator(sources[0].ToText()));
             const Value staging = GetGlobal(n_g_native_cursor_buf);
             // The size works as a mark: a buffer made afresh would have 16 bytes, so 100 after
             // the second start shows that the old one was kept.
             Builtin(f_buffer_resize, staging, Real(100));
             Script(twl_Script_native_cursor_preinit);
             // The same three entries must stand at 0 to 2 after the second start, with no second
             // separator added to them.
             check();
             EXPECT_TRUE(GetGlobal(n_g_native_cursor_buf) == staging);
             EXPECT_EQ(Number(Builtin(f_buffer_get_size, staging)), 100);
             EXPECT_EQ(Names(), std::vector<std::string>{"native_cursor_preinit_raw"});
             // A staging buffer someone deleted is made again.
             Builtin(f_buffer_delete, staging);
             Script(twl_Script_native_cursor_preinit);
             EXPECT_TRUE(Builtin(f_buffer_exists, GetGlobal(n_g_native_cursor_buf)));
             EXPECT_EQ(Number(Builtin(f_buffer_get_size, GetGlobal(n_g_native_cursor_buf))), 16);
         }},
        {"a path found only in the save area resolves there, after the program's and the working directory",
         [&] {
             // Answers queued under one name are used up in order, one per call: the first two
             // directories say no and the third says yes.
             FakeCursor().Answer("native_cursor_check_full_path", 0);
             FakeCursor().Answer("native_cursor_check_full_path", 0);
             FakeCursor().Answer("native_cursor_check_full_path", 1);
             const Value found = Script(twl_Script_native_cursor_resolve_full_path, String("arrow.cur"));
             std::vector<std::string> tried;
             // The expected paths are built from the list's own entries, which already end in a
             // separator, so the file name is simply appended.
             for (int i = 0; i < 3; ++i)
                 tried.push_back(GetGlobal(n_g_native_cursor_dirs, Real(i)).ToText() + "arrow.cur");
             EXPECT_EQ(found.ToText(), tried[2]);
             const std::vector<CursorCall> calls = Calls();
             // Exactly three calls: the search goes in list order, and the path that was found is
             // the last one asked about.
             ASSERT_EQ(calls.size(), 3u);
             for (int i = 0; i < 3; ++i) {
                 EXPECT_EQ(calls[i].function, "native_cursor_check_full_path");
                 // The fake's path is optional. The substitute text makes a call without one fail
                 // the comparison and read clearly in the message.
                 EXPECT_EQ(calls[i].path.value_or("(none)"), tried[i]);
             }
         }},
        {"an absolute path no directory holds comes back unchanged, and is what the creating call gets",
         [&] {
             // No answers are queued, so each of the three checks says no and the script falls
             // back to the text it was given.
             EXPECT_EQ(Script(twl_Script_native_cursor_resolve_full_path, String("/nowhere/arrow.png")).ToText(),
                       "/nowhere/arrow.png");
             EXPECT_EQ(Calls().size(), 3u);
             FakeCursor().Reset();
             // Creation has no queued answer either, which counts as a failed creation and gives
             // undefined. The point here is the path that reaches the extension, not a cursor.
             EXPECT_TRUE(Script(twl_Script_native_cursor_create_from_file, String("/nowhere/arrow.png")).IsUndefined());
             const std::vector<CursorCall> calls = Calls();
             // Three checks for the search, then the creating call at index 3.
             ASSERT_EQ(calls.size(), 4u);
             EXPECT_EQ(calls[3].function, "native_cursor_create_from_full_path_raw");
             EXPECT_EQ(calls[3].size, 8);
             EXPECT_EQ(calls[3].path.value_or("(none)"), "/nowhere/arrow.png");
         }},
        {"the handle check's texts, whole, and no call made",
         [&] {
             // A real cursor that was destroyed, as opposed to one built around a zero handle;
             // both must give the same text. The reset after the destroy removes that call, which
             // would otherwise spoil the check for an empty log.
             const Value gone = NewCursor(77);
             Script(twl_Script_native_cursor_destroy, gone);
             FakeCursor().Reset();
             // A struct of another constructor: the enemy's "dead" state.
             const Value other = New(twl_Script_obj_enemy_Create_0_dead, nullptr, nullptr);
             // Makes sure the value is a struct of the wrong constructor; otherwise the case would
             // no longer show that being a struct is not enough.
             ASSERT_EQ(Builtin(f_instanceof, other).ToText(), "obj_enemy_Create_0_dead");
             const struct {
                 Value value;
                 std::string text;
             } values[] = {
                 {Undefined(), expected + "undefined"},
                 {Real(5), expected + "5"},
                 {other, expected + Builtin(f_string, other).ToText()},
                 {gone, destroyed},
                 {New(twl_Script_native_cursor, nullptr, nullptr, Real(0)), destroyed},
             };
             // The surface, the source buffer and the sprite used below all exist, so the bad
             // handle is the one thing the scripts can stop at.
             const Value surface = Builtin(f_surface_create, Real(4), Real(4));
             const Value source = Builtin(f_buffer_create, Real(64), Real(buffer_grow), Real(1));
             const struct {
                 const char* script;
                 std::function<void(const Value&)> call;
             } scripts[] = {
                 {"native_cursor_set", [](const Value& v) { Script(twl_Script_native_cursor_set, v); }},
                 {"native_cursor_get_frame", [](const Value& v) { Script(twl_Script_native_cursor_get_frame, v); }},
                 {"native_cursor_set_frame",
                  [](const Value& v) { Script(twl_Script_native_cursor_set_frame, v, Real(1)); }},
                 {"native_cursor_get_framerate",
                  [](const Value& v) { Script(twl_Script_native_cursor_get_framerate, v); }},
                 {"native_cursor_set_framerate",
                  [](const Value& v) { Script(twl_Script_native_cursor_set_framerate, v, Real(30)); }},
                 {"native_cursor_destroy", [](const Value& v) { Script(twl_Script_native_cursor_destroy, v); }},
                 {"native_cursor_add_from_full_path",
                  [](const Value& v) { Script(twl_Script_native_cursor_add_from_full_path, v, String("/a.png")); }},
                 {"native_cursor_add_from_buffer",
                  [&](const Value& v) {
                      Script(twl_Script_native_cursor_add_from_buffer, v, source, Real(4), Real(4), Real(0), Real(0));
                  }},
                 {"native_cursor_add_from_surface",
                  [&](const Value& v) {
                      Script(twl_Script_native_cursor_add_from_surface, v, surface, Real(0), Real(0));
                  }},
                 {"native_cursor_add_from_sprite_ext",
                  [&](const Value& v) {
                      // Names frame 0 of a sprite that has frames. With a sprite without frames
                      // this script would return before it looks at the handle, as a later case
                      // shows.
                      Script(twl_Script_native_cursor_add_from_sprite_ext, v, spriteTwo, Real(0), Real(1), Real(1),
                             white, Real(1));
                  }},
             };
             // Runs all 50 pairs, ten scripts by five values. Besides the text, each pair needs an
             // empty log: the check has to come before the extension is called, not after.
             for (const auto& script : scripts) {
                 for (const auto& value : values) {
                     SCOPED_TRACE(std::string(script.script) + " of " + value.text);
                     EXPECT_EQ(ScriptErrorOf([&] { script.call(value.value); }), value.text);
                     // The streamed part is evaluated only when the expectation fails, and then
                     // the log has a first entry to index.
                     EXPECT_TRUE(Calls().empty()) << Calls()[0].function;
                     // Keeps a stray call of one pair from being blamed on the next.
                     FakeCursor().Reset();
                 }
             }
             Builtin(f_surface_free, surface);
             Builtin(f_buffer_delete, source);
         }},
        {"any 64-bit value passes the check and reaches the extension as it is",
         [&] {
             // Built with the constructor directly, so the extension never gave out this handle.
             // The check looks at the kind of struct and for a zero handle, not at a list of known
             // handles.
             const Value any = New(twl_Script_native_cursor, nullptr, nullptr,
                                   Builtin(f_ptr, Int64(int64_t(kWideHandle))));
             Script(twl_Script_native_cursor_set, any);
             const std::vector<CursorCall> calls = Calls();
             ASSERT_EQ(calls.size(), 1u);
             EXPECT_EQ(calls[0].function, "native_cursor_set_raw");
             EXPECT_EQ(calls[0].size, 8);
             // All 64 bits must arrive. Had the handle gone through a double on its way, its low
             // byte would no longer be 8.
             EXPECT_EQ(calls[0].U64(0), kWideHandle);
         }},
        {"create_from_buffer: five arguments write 33 bytes and pass 41, six write all 41",
         [&] {
             const Value source = Builtin(f_buffer_create, Real(64), Real(buffer_grow), Real(1));
             // Size 64 and position 10 differ, so the record's fields at 8 and 12 cannot be
             // swapped unnoticed; the same goes for the arguments 4, 3, 2 and 1 below.
             Builtin(f_buffer_seek, source, Real(buffer_seek_start), Real(10));
             const Value exchange = MarkedExchangeBuffer();
             Script(twl_Script_native_cursor_create_from_buffer, source, Real(4), Real(3), Real(2), Real(1));
             // The position after the call is the count of bytes written: 8 for the address, 6 x 4
             // = 24 for the integers and 1 for the flag make 33. With a rate, 8 more for the
             // double make 41.
             EXPECT_EQ(Number(Builtin(f_buffer_tell, exchange)), 33);
             // Marks the buffer again, so that the second record is not read over what the first
             // call left behind.
             MarkedExchangeBuffer();
             Script(twl_Script_native_cursor_create_from_buffer, source, Real(4), Real(3), Real(2), Real(1),
                    Real(12.5));
             EXPECT_EQ(Number(Builtin(f_buffer_tell, exchange)), 41);
             const std::vector<CursorCall> calls = Calls();
             ASSERT_EQ(calls.size(), 2u);
             for (const CursorCall& call : calls) {
                 EXPECT_EQ(call.function, "native_cursor_create_from_buffer_raw");
                 // The size passed is that of the full record in both calls, even when the last 8
                 // bytes were not written.
                 EXPECT_EQ(call.size, 41);
                 ASSERT_EQ(call.record.size(), 41u);
                 EXPECT_EQ(call.U64(0), AddressOf(source));
                 EXPECT_EQ(call.I32(8), 64);
                 EXPECT_EQ(call.I32(12), 10);
                 EXPECT_EQ(call.I32(16), 4);
                 EXPECT_EQ(call.I32(20), 3);
                 EXPECT_EQ(call.I32(24), 2);
                 EXPECT_EQ(call.I32(28), 1);
             }
             // The flag at 32 tells whether a rate follows. When it is 0, bytes 33 to 40 still
             // hold the marks, so the reader must look at the flag before the rate.
             EXPECT_EQ(calls[0].U8(32), 0);
             for (size_t at = 33; at < 41; ++at) EXPECT_EQ(calls[0].record[at], 0xEE) << at;
             EXPECT_EQ(calls[1].U8(32), 1);
             // The double sits right behind the one-byte flag, at an odd offset: the record is
             // packed, and padding it for alignment would move the rate.
             EXPECT_EQ(calls[1].F64(33), 12.5);
             Builtin(f_buffer_delete, source);
         }},
        {"a missing source buffer is described by zeros",
         [&] {
             const Value cursor = NewCursor(5);
             // With the marks in place, the zeros found below must have been written by the
             // script; a skipped field would read as 0xEE bytes.
             MarkedExchangeBuffer();
             // No buffer has the number 999. The script does not stop at that: the call still goes
             // out, with address, size and position all 0.
             Script(twl_Script_native_cursor_create_from_buffer, Real(999), Real(4), Real(4), Real(0), Real(0));
             MarkedExchangeBuffer();
             Script(twl_Script_native_cursor_add_from_buffer, cursor, Real(999), Real(4), Real(4), Real(0), Real(0));
             const std::vector<CursorCall> calls = Calls();
             ASSERT_EQ(calls.size(), 2u);
             EXPECT_EQ(calls[0].U64(0), 0u);
             EXPECT_EQ(calls[0].I32(8), 0);
             EXPECT_EQ(calls[0].I32(12), 0);
             EXPECT_EQ(calls[1].function, "native_cursor_add_from_buffer_raw");
             // An add record begins with the cursor's handle, so its fields sit 8 bytes further on
             // than in a create record: address at 8, size at 16, position at 20, width at 24 and
             // the last integer at 36, which ends it at 40. It has no flag or rate.
             EXPECT_EQ(calls[1].size, 40);
             EXPECT_EQ(calls[1].U64(0), 5u);
             EXPECT_EQ(calls[1].U64(8), 0u);
             EXPECT_EQ(calls[1].I32(16), 0);
             EXPECT_EQ(calls[1].I32(20), 0);
             // Width and height are still the caller's; only what describes the source is zeroed.
             EXPECT_EQ(calls[1].I32(24), 4);
             EXPECT_EQ(calls[1].I32(36), 0);
         }},
        {"a false result or a handle of 0 makes no handle; 0x0102030405060708 one that holds it",
         [&] {
             // One row per extension call that can create a cursor, each reached through the
             // script that calls it directly. The missing buffer 999 does no harm in the last,
             // since the fake's answer decides the outcome.
             const struct {
                 const char* raw;
                 std::function<Value()> create;
             } creators[] = {
                 {"native_cursor_create_empty_raw", [] { return Script(twl_Script_native_cursor_create_empty); }},
                 {"native_cursor_create_from_full_path_raw",
                  [] { return Script(twl_Script_native_cursor_create_from_full_path, String("/a.png")); }},
                 {"native_cursor_create_from_buffer_raw",
                  [] {
                      return Script(twl_Script_native_cursor_create_from_buffer, Real(999), Real(1), Real(1), Real(0),
                                    Real(0));
                  }},
             };
             for (const auto& creator : creators) {
                 SCOPED_TRACE(creator.raw);
                 // The result is 0 but a handle of 9 comes with it: the result decides, and the
                 // handle must be ignored.
                 FakeCursor().Answer(creator.raw, 0, 9);
                 EXPECT_TRUE(creator.create().IsUndefined());
                 // The opposite: success is reported with a handle of 0, which must not become a
                 // cursor, since 0 is what marks a destroyed one.
                 FakeCursor().Answer(creator.raw, 1, 0);
                 EXPECT_TRUE(creator.create().IsUndefined());
                 FakeCursor().Answer(creator.raw, 1, kWideHandle);
                 const Value made = creator.create();
                 EXPECT_EQ(Builtin(f_instanceof, made).ToText(), "native_cursor");
                 EXPECT_EQ(HandleOf(made), kWideHandle);
             }
         }},
        {"the surface route: its rate is 30 unless given, and the staging buffer grows but never shrinks",
         [&] {
             // A staging buffer of its first 16 bytes again.
             Builtin(f_buffer_delete, GetGlobal(n_g_native_cursor_buf));
             Script(twl_Script_native_cursor_preinit);
             // Drops the call that the initialisation just made, so the three creations are the
             // whole log.
             FakeCursor().Reset();
             const Value large = Builtin(f_surface_create, Real(10), Real(10));
             const Value small = Builtin(f_surface_create, Real(5), Real(3));
             // Read after the initialisation, which put a new buffer in the global. Growing keeps
             // the buffer's number, so this value serves for all three calls.
             const Value staging = GetGlobal(n_g_native_cursor_buf);
             // Growing may move the buffer's bytes: each record names where they were at its call.
             std::vector<uint64_t> addresses;
             Script(twl_Script_native_cursor_create_from_surface, small, Real(1), Real(2));
             addresses.push_back(AddressOf(staging));
             Script(twl_Script_native_cursor_create_from_surface, large, Real(3), Real(4), Real(12));
             addresses.push_back(AddressOf(staging));
             Script(twl_Script_native_cursor_create_from_surface, small, Real(1), Real(2));
             addresses.push_back(AddressOf(staging));
             const std::vector<CursorCall> calls = Calls();
             ASSERT_EQ(calls.size(), 3u);
             // Four bytes a pixel: 5 x 3 gives 60 and 10 x 10 gives 400. In the third record the
             // size is still 400 but the position is 60, so the position, not the size, tells how
             // many bytes the present image takes up.
             const struct {
                 int32_t size, position, width, height, hotX, hotY;
                 double rate;
             } records[] = {{60, 60, 5, 3, 1, 2, 30}, {400, 400, 10, 10, 3, 4, 12}, {400, 60, 5, 3, 1, 2, 30}};
             for (int i = 0; i < 3; ++i) {
                 SCOPED_TRACE(i);
                 EXPECT_EQ(calls[i].U64(0), addresses[size_t(i)]);
                 EXPECT_EQ(calls[i].I32(8), records[i].size);
                 EXPECT_EQ(calls[i].I32(12), records[i].position);
                 EXPECT_EQ(calls[i].I32(16), records[i].width);
                 EXPECT_EQ(calls[i].I32(20), records[i].height);
                 EXPECT_EQ(calls[i].I32(24), records[i].hotX);
                 EXPECT_EQ(calls[i].I32(28), records[i].hotY);
                 // The flag is 1 even where the caller gave no rate: this route fills in 30 and
                 // passes it on, while create_from_buffer without a rate passes 0 here.
                 EXPECT_EQ(calls[i].U8(32), 1);
                 EXPECT_EQ(calls[i].F64(33), records[i].rate);
             }
             Builtin(f_surface_free, large);
             Builtin(f_surface_free, small);
         }},
        {"a sprite at half a frame a step in a 60 frames-per-second game gives 30, one frame each",
         [&] {
             FakeCursor().Answer("native_cursor_create_empty_raw", 1, 42);
             const Value cursor = Script(twl_Script_native_cursor_create_from_sprite, spriteTwo);
             EXPECT_EQ(HandleOf(cursor), 42u);
             // The rate is set before the first frame is added. The frames go through the staging
             // buffer and the buffer call; there is no call of their own for sprites or surfaces.
             EXPECT_EQ(Names(), (std::vector<std::string>{
                                    "native_cursor_create_empty_raw", "native_cursor_set_framerate_raw",
                                    "native_cursor_add_from_buffer_raw", "native_cursor_add_from_buffer_raw"}));
             const std::vector<CursorCall> calls = Calls();
             ASSERT_EQ(calls.size(), 4u);
             EXPECT_EQ(calls[1].size, 12);
             EXPECT_EQ(calls[1].U64(0), 42u);
             // Half a frame a step times 60 steps a second is 30.
             EXPECT_EQ(calls[1].I32(8), 30);
             for (int i = 2; i < 4; ++i) {
                 EXPECT_EQ(calls[i].U64(0), 42u);
                 EXPECT_EQ(calls[i].I32(24), kCursorSpriteWidth);
                 EXPECT_EQ(calls[i].I32(28), kCursorSpriteHeight);
                 // At scale 1 the hot spot is the sprite's origin, (8, 4), unchanged.
                 EXPECT_EQ(calls[i].I32(32), 8);
                 EXPECT_EQ(calls[i].I32(36), 4);
             }
             // One frame, and a rate given.
             FakeCursor().Reset();
             FakeCursor().Answer("native_cursor_create_empty_raw", 1, 43);
             // The second argument picks a single frame, so one add follows instead of two; the
             // third replaces the rate worked out from the sprite's speed.
             Script(twl_Script_native_cursor_create_from_sprite, spriteTwo, Real(1), Real(12));
             EXPECT_EQ(Names(),
                       (std::vector<std::string>{"native_cursor_create_empty_raw", "native_cursor_set_framerate_raw",
                                                 "native_cursor_add_from_buffer_raw"}));
             EXPECT_EQ(Calls()[1].I32(8), 12);
         }},
        {"origin (8, 4) at scales 2 and 3: hot spot (16, 12) on a ceil(2w) x ceil(3h) surface",
         [&] {
             const Value cursor = NewCursor(50);
             Script(twl_Script_native_cursor_add_from_sprite_ext, cursor, spriteTwo, Real(0), Real(2), Real(3), white,
                    Real(1));
             Script(twl_Script_native_cursor_add_from_sprite_ext, cursor, spriteTwo, Real(1), Real(1.5), Real(1.5),
                    white, Real(1));
             const std::vector<CursorCall> calls = Calls();
             ASSERT_EQ(calls.size(), 2u);
             // The sprite is 12 x 7: 12 x 2 = 24 and 7 x 3 = 21.
             EXPECT_EQ(calls[0].I32(24), 24);
             EXPECT_EQ(calls[0].I32(28), 21);
             EXPECT_EQ(calls[0].I32(32), 16);
             EXPECT_EQ(calls[0].I32(36), 12);
             EXPECT_EQ(calls[1].I32(24), 18);
             // 7 x 1.5 = 10.5 is rounded up to 11, so the last, partly covered row still fits. The
             // width needs no rounding, 12 x 1.5 = 18, and the origin scales to (12, 6).
             EXPECT_EQ(calls[1].I32(28), 11);
             EXPECT_EQ(calls[1].I32(32), 12);
             EXPECT_EQ(calls[1].I32(36), 6);
         }},
        {"a sprite without frames draws nothing and calls nothing, not even the handle check; its own "
         "per-second speed is the rate",
         [&] {
             EXPECT_EQ(ScriptErrorOf([&] {
                           // An undefined frame asks for all frames, and this sprite has none. The
                           // undefined cursor goes unnoticed because the handle is checked only
                           // when a frame is added.
                           Script(twl_Script_native_cursor_add_from_sprite_ext, Undefined(), spriteNone, Undefined(),
                                  Real(1), Real(1), white, Real(1));
                       }),
                       "(no error)");
             EXPECT_TRUE(Calls().empty());
             FakeCursor().Answer("native_cursor_create_empty_raw", 1, 44);
             Script(twl_Script_native_cursor_create_from_sprite, spriteNone);
             EXPECT_EQ(Names(),
                       (std::vector<std::string>{"native_cursor_create_empty_raw", "native_cursor_set_framerate_raw"}));
             // The speed is already in frames per second and is used as it is, without the factor
             // of 60 that the per-step sprite needs.
             EXPECT_EQ(Calls()[1].I32(8), 30);
         }},
        {"a failed create_empty leaves the sprite route to stop at the rate's handle check",
         [&] {
             // Nothing is queued, so the creation yields undefined. The route does not test for
             // that itself; setting the rate, its next step, raises the error, so no frame is
             // added.
             EXPECT_EQ(ScriptErrorOf([&] { Script(twl_Script_native_cursor_create_from_sprite, spriteTwo); }),
                       expected + "undefined");
             EXPECT_EQ(Names(), std::vector<std::string>{"native_cursor_create_empty_raw"});
         }},
        {"a second destroy stops, and the extension sees one",
         [&] {
             const Value cursor = NewCursor(60);
             Script(twl_Script_native_cursor_destroy, cursor);
             // Destroying puts the null pointer in the struct's handle, and that is how the later
             // checks recognise a destroyed cursor, in whichever variable the struct is still
             // held.
             EXPECT_TRUE(Get(cursor, n___ptr__) == GetGlobal(n_pointer_null));
             EXPECT_EQ(ScriptErrorOf([&] { Script(twl_Script_native_cursor_destroy, cursor); }), destroyed);
             const std::vector<CursorCall> calls = Calls();
             ASSERT_EQ(calls.size(), 1u);
             EXPECT_EQ(calls[0].function, "native_cursor_destroy_raw");
             EXPECT_EQ(calls[0].size, 8);
             // The extension is given the real handle, so the script has to write it to the record
             // before it clears the struct.
             EXPECT_EQ(calls[0].U64(0), 60u);
         }},
        {"reset needs no handle",
         [&] {
             Script(twl_Script_native_cursor_reset);
             const std::vector<CursorCall> calls = Calls();
             ASSERT_EQ(calls.size(), 1u);
             EXPECT_EQ(calls[0].function, "native_cursor_reset_raw");
             // The size passed is the one byte asked for, not the size of the exchange buffer,
             // which may be larger from an earlier call.
             EXPECT_EQ(calls[0].size, 1);
             EXPECT_GE(Number(Builtin(f_buffer_get_size, GetGlobal(n___native_cursor_buffer))), 1);
         }},
        {"the getters hand back the extension's numbers; the setters write a signed 32-bit value at 8",
         [&] {
             const Value cursor = NewCursor(70);
             // A fraction and a negative number, so that rounding in the getter or reading the
             // answer as unsigned would show.
             FakeCursor().Answer("native_cursor_get_frame_raw", 7.5);
             FakeCursor().Answer("native_cursor_get_framerate_raw", -3);
             EXPECT_EQ(Number(Script(twl_Script_native_cursor_get_frame, cursor)), 7.5);
             EXPECT_EQ(Number(Script(twl_Script_native_cursor_get_framerate, cursor)), -3);
             Script(twl_Script_native_cursor_set_frame, cursor, Real(-2));
             Script(twl_Script_native_cursor_set_framerate, cursor, Real(24));
             Script(twl_Script_native_cursor_add_from_full_path, cursor, String("/x.cur"));
             const std::vector<CursorCall> calls = Calls();
             ASSERT_EQ(calls.size(), 5u);
             EXPECT_EQ(calls[0].size, 8);
             EXPECT_EQ(calls[2].function, "native_cursor_set_frame_raw");
             EXPECT_EQ(calls[2].size, 12);
             EXPECT_EQ(calls[2].U64(0), 70u);
             // The negative frame is passed on as it is; the script does not clamp it to 0.
             EXPECT_EQ(calls[2].I32(8), -2);
             EXPECT_EQ(calls[3].I32(8), 24);
             EXPECT_EQ(calls[4].function, "native_cursor_add_from_full_path_raw");
             EXPECT_EQ(calls[4].size, 9);
             EXPECT_EQ(calls[4].U64(0), 70u);
             // The path goes beside the record as an argument of its own, while the record starts
             // with the handle.
             EXPECT_EQ(calls[4].path.value_or("(none)"), "/x.cur");
         }},
        {"two window_set_cursor_sprite: the second shows its cursor, then destroys the first",
         [&] {
             FakeCursor().Answer("native_cursor_create_empty_raw", 1, 11);
             FakeCursor().Answer("native_cursor_create_empty_raw", 1, 12);
             // An undefined frame adds both of the sprite's frames, frame 0 in the next call just
             // one. No wrapper ran in an earlier case, so there is no old cursor here and the
             // first call destroys nothing.
             Script(twl_Script_window_set_cursor_sprite, spriteTwo, Undefined());
             Script(twl_Script_window_set_cursor_sprite, spriteTwo, Real(0));
             const std::vector<std::string> made = {"native_cursor_create_empty_raw", "native_cursor_set_framerate_raw",
                                                    "native_cursor_add_from_buffer_raw"};
             // Calls 0 to 4 belong to the first wrapper, 5 to 9 to the second. The destroy comes
             // last, so the old cursor is not taken away while it is still the one shown.
             std::vector<std::string> order = made;
             order.push_back("native_cursor_add_from_buffer_raw");
             order.push_back("native_cursor_set_raw");
             order.insert(order.end(), made.begin(), made.end());
             order.push_back("native_cursor_set_raw");
             order.push_back("native_cursor_destroy_raw");
             EXPECT_EQ(Names(), order);
             const std::vector<CursorCall> calls = Calls();
             ASSERT_EQ(calls.size(), order.size());
             EXPECT_EQ(calls[4].U64(0), 11u);
             EXPECT_EQ(calls[8].U64(0), 12u);
             EXPECT_EQ(calls[9].U64(0), 11u);
             EXPECT_EQ(calls[6].I32(8), 30);
             // The wrappers keep the new cursor in this global; it is what the next wrapper will
             // destroy.
             EXPECT_EQ(HandleOf(GetGlobal(n___native_cursor_compat_current)), 12u);
         }},
        {"window_set_cursor_sprite_ext passes its scales, colour and alpha, its rate from the sprite",
         [&] {
             // The case before leaves its cursor in this global. Without clearing it, a destroy of
             // that cursor would follow the show and the list of names would not match.
             SetGlobal(n___native_cursor_compat_current, Undefined());
             FakeCursor().Answer("native_cursor_create_empty_raw", 1, 13);
             Script(twl_Script_window_set_cursor_sprite_ext, spriteTwo, Real(0), Real(2), Real(3), white, Real(0.5));
             EXPECT_EQ(Names(),
                       (std::vector<std::string>{"native_cursor_create_empty_raw", "native_cursor_set_framerate_raw",
                                                 "native_cursor_add_from_buffer_raw", "native_cursor_set_raw"}));
             const std::vector<CursorCall> calls = Calls();
             ASSERT_EQ(calls.size(), 4u);
             EXPECT_EQ(calls[1].I32(8), 30);
             // The scales reach the hot spot: 8 x 2 = 16 and 4 x 3 = 12.
             EXPECT_EQ(calls[2].I32(32), 16);
             EXPECT_EQ(calls[2].I32(36), 12);
             EXPECT_EQ(calls[3].U64(0), 13u);
         }},
        {"window_set_cursor_normal without a cursor of the wrappers only restores the default",
         [&] {
             // A cursor left here by an earlier wrapper would add a destroy after the reset.
             SetGlobal(n___native_cursor_compat_current, Undefined());
             Script(twl_Script_window_set_cursor_normal);
             EXPECT_EQ(Names(), std::vector<std::string>{"native_cursor_reset_raw"});
         }},
        {"window_set_cursor_normal after window_set_cursor_surface: the default back, then the surface's "
         "cursor destroyed",
         [&] {
             SetGlobal(n___native_cursor_compat_current, Undefined());
             const Value surface = Builtin(f_surface_create, Real(4), Real(4));
             // The answer is queued for the buffer call, since a surface's cursor is made from its
             // copied pixels.
             FakeCursor().Answer("native_cursor_create_from_buffer_raw", 1, 14);
             Script(twl_Script_window_set_cursor_surface, surface, Real(1), Real(1));
             Script(twl_Script_window_set_cursor_normal);
             EXPECT_EQ(Names(),
                       (std::vector<std::string>{"native_cursor_create_from_buffer_raw", "native_cursor_set_raw",
                                                 "native_cursor_reset_raw", "native_cursor_destroy_raw"}));
             const std::vector<CursorCall> calls = Calls();
             ASSERT_EQ(calls.size(), 4u);
             // The wrapper gives no rate, so the surface route's 30 stands in the record.
             EXPECT_EQ(calls[0].F64(33), 30);
             EXPECT_EQ(calls[3].U64(0), 14u);
             // The global has to be emptied along with the destroy; otherwise the next wrapper
             // would try to destroy the same cursor again and stop with an error.
             EXPECT_TRUE(GetGlobal(n___native_cursor_compat_current).IsUndefined());
             Builtin(f_surface_free, surface);
         }},
        {"a wrapper whose cursor is not made stops at the show and keeps the old cursor",
         [&] {
             const Value surface = Builtin(f_surface_create, Real(4), Real(4));
             FakeCursor().Answer("native_cursor_create_from_buffer_raw", 1, 15);
             Script(twl_Script_window_set_cursor_surface, surface, Real(0), Real(0));
             FakeCursor().Reset();
             // The reset left no answer, so this creation fails. The wrapper goes on to show the
             // undefined value, and the handle check there raises the error before the extension
             // is asked to set anything.
             EXPECT_EQ(ScriptErrorOf([&] { Script(twl_Script_window_set_cursor_surface, surface, Real(0), Real(0)); }),
                       expected + "undefined");
             EXPECT_TRUE(GetGlobal(n___native_cursor_compat_current).IsUndefined());
             EXPECT_EQ(Names(), std::vector<std::string>{"native_cursor_create_from_buffer_raw"});
             Builtin(f_surface_free, surface);
         }},
        {"a wrappers' cursor that another script destroyed stops the next wrapper after its cursor shows",
         [&] {
             const Value surface = Builtin(f_surface_create, Real(4), Real(4));
             FakeCursor().Answer("native_cursor_create_from_buffer_raw", 1, 16);
             Script(twl_Script_window_set_cursor_surface, surface, Real(0), Real(0));
             // The struct stays in the global with a null handle: the wrappers are not told that
             // their cursor is gone.
             Script(twl_Script_native_cursor_destroy, GetGlobal(n___native_cursor_compat_current));
             FakeCursor().Reset();
             FakeCursor().Answer("native_cursor_create_from_buffer_raw", 1, 17);
             // The new cursor is made and shown first; the error comes from the last step,
             // destroying the old one.
             EXPECT_EQ(ScriptErrorOf([&] { Script(twl_Script_window_set_cursor_surface, surface, Real(0), Real(0)); }),
                       destroyed);
             EXPECT_EQ(Names(),
                       (std::vector<std::string>{"native_cursor_create_from_buffer_raw", "native_cursor_set_raw"}));
             // The global already holds the new cursor although the wrapper was stopped, so it is
             // assigned before the old one is destroyed, and the following wrapper can work
             // normally.
             EXPECT_EQ(HandleOf(GetGlobal(n___native_cursor_compat_current)), 17u);
             Builtin(f_surface_free, surface);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears answers a case queued but did not use as well as its calls, so they cannot reach
        // the next one.
        FakeCursor().Reset();
        // A script error that a case did not expect becomes a failure with its text instead of
        // ending the test. An ASSERT inside a case returns from its lambda alone, so the remaining
        // cases run either way.
        EXPECT_EQ(ScriptErrorOf(c.run), "(no error)");
    }
}

} // namespace
