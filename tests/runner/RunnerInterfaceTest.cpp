/*
 * Exercises the services an extension reaches through the runner: allowed paths, directory checks,
 * maps, buffers, function calls, the main lock and a few platform helpers. Most checks pair a
 * normal call with a null, missing or out-of-range argument, which must be answered with a plain
 * failure value. Much of the state is global to the process, so tests clear, restore or free what
 * they change, and tests that replace hooks put the old ones back.
 */
#include "platform/OsType.h"
#include "runner/builtins/RunnerInterface.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "lib/AllowedPaths.h"
#include "lib/Buffer.h"
#include "lib/BufferTable.h"
#include "lib/DsMap.h"
#include "asset/Extension.h"

namespace {

namespace fs = std::filesystem;

// The path lists are global, so they are emptied on both sides of each test to keep entries from
// leaking either way.
class AllowLists : public ::testing::Test {
protected:
    void SetUp() override { AllowedPaths_Clear(); }
    void TearDown() override { AllowedPaths_Clear(); }
};

TEST_F(AllowLists, AllowingTwiceAddsOneEntryToTheRightList)
{
    // The same checks run for reading and for writing; the field other names the list that must
    // stay empty.
    const struct {
        const char* name;
        bool (*allowDirectory)(const char*);
        bool (*allowFile)(const char*);
        int list;
        int other;
    } cases[] = {
        {"read", RunnerInterface_AllowReadDirectory, RunnerInterface_AllowReadFile, ALLOWED_PATHS_READ,
         ALLOWED_PATHS_WRITE},
        {"write", RunnerInterface_AllowWriteDirectory, RunnerInterface_AllowWriteFile, ALLOWED_PATHS_WRITE,
         ALLOWED_PATHS_READ},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed between cases: the first fills the read list, which the second expects to find
        // empty.
        AllowedPaths_Clear();
        EXPECT_TRUE(c.allowDirectory("/data/levels/"));
        // Allowing a path that is already covered still reports success; only the count shows that
        // nothing was added.
        EXPECT_TRUE(c.allowDirectory("/data/levels/"));
        EXPECT_EQ(AllowedPaths_Count(c.list), 1);
        EXPECT_TRUE(AllowedPaths_MatchPrefix(c.list, "/data/levels/one.txt"));

        // A file inside an allowed directory is matched already; another is added once. Letter
        // case tells files apart, as the file system does.
        EXPECT_TRUE(c.allowFile("/data/levels/two.txt"));
        EXPECT_TRUE(c.allowFile("/home/scores.ini"));
        EXPECT_TRUE(c.allowFile("/home/scores.ini"));
        // The directory and /home/scores.ini make two; two.txt needed no entry of its own.
        EXPECT_EQ(AllowedPaths_Count(c.list), 2);
        EXPECT_TRUE(c.allowFile("/HOME/Scores.INI"));
        EXPECT_EQ(AllowedPaths_Count(c.list), 3);
        // The file is in the list, but a file entry does not count for the prefix match.
        EXPECT_FALSE(AllowedPaths_MatchPrefix(c.list, "/home/scores.ini"));

        EXPECT_EQ(AllowedPaths_Count(c.other), 0);
        // Null and empty paths are refused and leave the count at 3.
        EXPECT_FALSE(c.allowDirectory(nullptr));
        EXPECT_FALSE(c.allowFile(""));
        EXPECT_EQ(AllowedPaths_Count(c.list), 3);
    }
}

TEST(RunnerInterface, DirectoryExistsOnlyForDirectories)
{
    // The process id keeps test runs that overlap from sharing, and then deleting, one directory.
    const fs::path dir = fs::temp_directory_path() / ("runner_interface_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // checks.
    std::ofstream(dir / "file.txt") << "x";
    EXPECT_TRUE(RunnerInterface_DirectoryExists(dir.c_str()));
    EXPECT_FALSE(RunnerInterface_DirectoryExists((dir / "file.txt").c_str()));
    EXPECT_FALSE(RunnerInterface_DirectoryExists((dir / "absent").c_str()));
    EXPECT_FALSE(RunnerInterface_DirectoryExists(nullptr));
    fs::remove_all(dir);
}

// Adding never overwrites and never creates a map: a null key, an unknown map or a key already
// present gives false.
TEST(RunnerInterface, DsMapAddValueAddsOnlyWithAKeyAndAMap)
{
    const int32_t map = CreateDsMap(0);
    ASSERT_GE(map, 0);
    RValue value;
    RValue_MakeReal(&value, 7);

    EXPECT_FALSE(RunnerInterface_DsMapAddValue(map, nullptr, &value));
    // Far above the index just handed out, to stand for a map that does not exist.
    EXPECT_FALSE(RunnerInterface_DsMapAddValue(map + 1000, "k", &value));
    EXPECT_FALSE(RunnerInterface_DsMapAddValue(-1, "k", &value));
    EXPECT_EQ(GetDsMapByIndex(map)->Size(), 0);

    EXPECT_TRUE(RunnerInterface_DsMapAddValue(map, "k", &value));
    RValue other;
    RValue_MakeReal(&other, 8);
    EXPECT_FALSE(RunnerInterface_DsMapAddValue(map, "k", &other)); // present: kept as it was
    EXPECT_TRUE(RunnerInterface_DsMapAddBool(map, "flag", true));
    EXPECT_FALSE(RunnerInterface_DsMapAddBool(map + 1000, "flag", true));

    CDS_Map* target = GetDsMapByIndex(map);
    // The two entries are "k" and "flag"; the refused adds left nothing behind.
    ASSERT_EQ(target->Size(), 2);
    RValue key;
    RValue_MakeString(&key, "k");
    const RValue* found = target->Find(&key);
    ASSERT_NE(found, nullptr);
    // Still the first value, 7, and not the 8 that was refused.
    EXPECT_EQ(found->val, 7);
    RValue_Free(&key);
    DsMapDestroyByIndex(map);
}

TEST(RunnerInterface, BuffersAreReachedByIndex)
{
    // With an alignment of 1 the two bytes are written next to each other, so the position ends at
    // 2 and the second 5 is at offset 1.
    const int32_t index = CreateBuffer(16, BUFFER_GROW, 1);
    ASSERT_GE(index, 0);
    IBuffer* buffer = RunnerInterface_GetBuffer(index);
    ASSERT_NE(buffer, nullptr);
    RValue byte;
    RValue_MakeReal(&byte, 5);
    buffer->Write(BUFFER_U8, &byte);
    buffer->Write(BUFFER_U8, &byte);
    EXPECT_EQ(RunnerInterface_BufferGetPosition(buffer), 2);
    EXPECT_EQ(RunnerInterface_BufferGetAddress(buffer), GetIBuffer(index)->m_data);
    EXPECT_EQ(RunnerInterface_BufferGetAddress(buffer)[1], 5);
    BufferTable_Free(index);
    // The index no longer resolves after the free, and the old buffer pointer must not be used
    // from here on.
    EXPECT_EQ(RunnerInterface_GetBuffer(index), nullptr);
    EXPECT_EQ(RunnerInterface_GetBuffer(-1), nullptr);
    EXPECT_EQ(RunnerInterface_BufferGetAddress(nullptr), nullptr);
    EXPECT_EQ(RunnerInterface_BufferGetPosition(nullptr), 0);
}

// Extension functions 0..3: kinds 0, 2, 1, 0; the hooks count what they are asked to call.
class ExtensionCalls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copies the hooks before they are changed, since the reference taken below edits the
        // global table in place.
        m_savedHooks = Function_ExtensionHooks();
        s_dllCalls = s_extensionCalls = 0;
        ExtensionTableHooks& hooks = Function_ExtensionHooks();
        // Index 1 gives kind 2, index 2 gives kind 1, and all others give 0, even those past the
        // end. Indices 4 and -1 therefore look callable by kind, and only the range check can
        // refuse them.
        hooks.kind = [](int32_t index) { return index == 1 ? 2 : index == 2 ? 1 : 0; };
        hooks.dllCall = [](PTObjectBase*, PTObjectBase*, int32_t, RValue* result, int, RValue*) {
            ++s_dllCalls;
            RValue_MakeReal(result, 42);
        };
        hooks.extensionCall = [](int32_t, RValue*, int, RValue*) { ++s_extensionCalls; };
        Extension_SetHighestFunctionIndex(3);
    }
    void TearDown() override
    {
        Function_ExtensionHooks() = m_savedHooks;
        Extension_SetHighestFunctionIndex(-1);
    }

    // Static because the hooks are lambdas without captures, which have no fixture object to
    // reach.
    static inline int s_dllCalls = 0;
    static inline int s_extensionCalls = 0;
    ExtensionTableHooks m_savedHooks;
};

TEST_F(ExtensionCalls, IndicesUpToTheHighestOfACallableKindAreCalled)
{
    const struct {
        int32_t index;
        int expected;
        int dllCalls;
        int extensionCalls;
    } cases[] = {
        {0, 1, 1, 0}, // native library function
        {1, 1, 0, 1}, // extension call
        {2, 0, 0, 0}, // a kind that is neither
        {3, 1, 1, 0}, // the highest index
        {4, 0, 0, 0}, // one past it
        {-1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        s_dllCalls = s_extensionCalls = 0;
        RValue result;
        // Starts out undefined, so a 42 afterwards can only come from the library hook.
        RValue_MakeUndefined(&result);
        EXPECT_EQ(Extension_CallFunction(nullptr, nullptr, c.index, 0, nullptr, &result), c.expected);
        EXPECT_EQ(s_dllCalls, c.dllCalls);
        EXPECT_EQ(s_extensionCalls, c.extensionCalls);
        // The extension hook leaves the result alone, so the value is checked for library calls
        // only.
        if (c.dllCalls) {
            EXPECT_EQ(result.val, 42);
        }
        RValue_Free(&result);
    }
}

// One thread may hold the lock more than once, and each hold gives back just its own share.
TEST(RunnerInterface, MainLockHoldReleasesOnlyWhatItTook)
{
    // The locks have to exist before the first hold is made.
    BufferTable_InitLocks();
    {
        MainLockHold outer;
        EXPECT_TRUE(outer.Owns());
        {
            MainLockHold inner;
            inner.Release();
            inner.Release(); // a second release must not leave the outer hold's lock
            EXPECT_FALSE(inner.Owns());
        }
        EXPECT_TRUE(outer.Owns());
    }
    // Everything is given back: another thread takes and leaves the lock (a hold that kept it
    // would block here).
    std::thread other([] {
        MainLockHold hold;
        EXPECT_TRUE(hold.Owns());
    });
    other.join();
}

TEST(RunnerInterface, PlatformHelpers)
{
    EXPECT_EQ(OS_GetType(), 0);
    EXPECT_FALSE(Window_TakePauseEventRequest());
    // Two requests before a take count as one: the request is a flag, not a counter.
    Window_RequestPauseEvent();
    Window_RequestPauseEvent();
    EXPECT_TRUE(Window_TakePauseEventRequest());
    EXPECT_FALSE(Window_TakePauseEventRequest()); // read and cleared
}

} // namespace
