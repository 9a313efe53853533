// The asynchronous buffer saves and loads: the group built-ins and their errors, the options,
// requests as the asynchronous pass runs them (files in the save area's group folders, the game
// directory behind it, the event map), the buffer references of loads and the saved range.

#include "lib/BufferAsync.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BufferTestSupport.h"
#include "lib/AllowedPaths.h"
#include "lib/BufferBuiltins.h"
#include "lib/BufferTable.h"
#include "lib/DsMap.h"
#include "lib/DsTable.h"
#include "lib/LoadSave.h"

namespace {

using V = Value;
namespace fs = std::filesystem;

// Owns each request handed over by the built-ins until Run takes it out or the vector is cleared.
// Nothing here runs by itself, so a test can look at buffers and reference counts while a request
// is still waiting.
std::vector<std::unique_ptr<BufferAsyncRequest>> s_started;
// Not reset between tests, so a test compares ids with the value a call returned and never with a
// fixed number.
int32_t s_nextId = 100;

// Takes ownership of the raw pointer. The id goes both into the request, where Run looks it up,
// and back to the caller, so a script's return value and the event's id can be compared.
int32_t KeepRequest(BufferAsyncRequest* request)
{
    s_started.emplace_back(request);
    return request->id = s_nextId++;
}

// The -1 defaults remain when Run finds no request with the id, so a lost request can't pass for
// status 0 or 1.
struct Event {
    int32_t subtype = 0;
    double id = -1, status = -1, error = -1;
};

class BufferAsync : public testing::Test {
protected:
    void SetUp() override
    {
        BufferTable_Reset();
        BufferAsync_Reset();
        s_started.clear();
        BufferAsync_Hooks().startRequest = KeepRequest;
        fs::create_directories(m_game);
        fs::create_directories(m_save);
        LoadSave_SetDirectories(m_game.c_str(), m_save.c_str());
    }
    void TearDown() override
    {
        // Requests go before the buffer table, because destroying one that has not run gives back
        // the references it holds on buffers.
        s_started.clear();
        BufferAsync_Reset();
        // The hook is process-wide. Left set, later tests in the same binary would push their
        // requests into this file's vector.
        BufferAsync_Hooks().startRequest = nullptr;
        LoadSave_SetDirectories("", "");
        AllowedPaths_Clear();
        fs::remove_all(m_root);
        DS_FreeAll();
        BufferTable_Reset();
    }

    // Grow is the default kind so that a load can bring in more bytes than the buffer was created
    // with, such as five bytes into a buffer of one.
    int32_t Buffer(std::initializer_list<uint8_t> bytes, int32_t kind = BUFFER_GROW)
    {
        const int32_t index = int32_t(
            m_table.Call("buffer_create", {V::Real(double(bytes.size())), V::Real(kind), V::Real(1)}).Real());
        SetBytes(*GetIBuffer(index), bytes);
        return index;
    }
    // Gives -1 while a group is open, since the id then comes from buffer_async_group_end; outside
    // a group it gives the request's id.
    double Save(int32_t buffer, const char* name, double offset, double size) const
    {
        return m_table.Call("buffer_save_async", {V::Real(buffer), V::String(name), V::Real(offset), V::Real(size)})
            .Real();
    }
    // The default size of -1 loads the whole file. A save doesn't treat -1 that way.
    double Load(int32_t buffer, const char* name, double offset = 0, double size = -1) const
    {
        return m_table.Call("buffer_load_async", {V::Real(buffer), V::String(name), V::Real(offset), V::Real(size)})
            .Real();
    }
    double Call(const char* name, std::initializer_list<V> args = {}) const { return m_table.Call(name, args).Real(); }
    std::string Raised(const char* name, std::initializer_list<V> args = {}) const
    {
        return m_table.Raised(name, args);
    }

    // Runs the request as the asynchronous pass does: its work, then its completion.
    static Event Run(double id)
    {
        Event event;
        for (auto it = s_started.begin(); it != s_started.end(); ++it) {
            if ((*it)->id != int32_t(id)) continue;
            // The pointer is moved out before its slot is erased, so the request outlives the
            // vector entry and is destroyed after its completion has been read. The erase
            // invalidates the iterator, which is why the loop must end with the break below.
            std::unique_ptr<BufferAsyncRequest> request = std::move(*it);
            s_started.erase(it);
            BufferAsync_Process(request.get());
            int32_t map = -1;
            // The completion hands over the index of a new map, and the map is this function's to
            // destroy once its members are read.
            event.subtype = BufferAsync_OnComplete(request.get(), &map);
            event.id = Member(map, "id");
            event.status = Member(map, "status");
            event.error = Member(map, "error");
            DsMapDestroyByIndex(map);
            break;
        }
        return event;
    }
    // Gives -99 for a missing map or key, which differs from the values the tests expect and from
    // the defaults of Event. The lock is held until the return value has been read, because the
    // found pointer leads into the map.
    static double Member(int32_t map, const char* key)
    {
        MutexGuard lock(DsMutex_Get());
        RValue name;
        RValue_MakeString(&name, key);
        const RValue* value = GetDsMapByIndex(map) ? GetDsMapByIndex(map)->Find(&name) : nullptr;
        RValue_Free(&name);
        return value != nullptr ? value->val : -99;
    }

    static void Write(const fs::path& path, const std::string& bytes)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Read(const fs::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        // A missing file must differ from an empty one: several saves are expected to leave a file
        // of no bytes.
        if (!file) return "(missing)";
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    // The process id keeps test processes that run side by side out of each other's files. This
    // member must stay declared before the two below, which are built from it.
    fs::path m_root = fs::temp_directory_path() / ("buffer-async-" + std::to_string(::getpid()));
    fs::path m_game = m_root / "game";
    fs::path m_save = m_root / "save";
    BuiltinTable m_table{RegisterBufferFunctions};
    DebugCapture m_log;
};

TEST_F(BufferAsync, OptionResults)
{
    // The first three names answer 1 and the rest 0, unknown ones included. The result alone
    // therefore can't tell a known option from an unknown one, and the log is checked for colour.
    const struct {
        const char* name;
        V value;
        double result;
    } cases[] = {
        {"subtitle", V::String("Saving"), 1},  {"slottitle", V::String("Slot"), 1},
        {"showdialog", V::Real(0), 1},         {"savepadindex", V::Real(2), 0},
        {"saveslotsize", V::Real(9), 0},       {"vita_outofspace_msg", V::Real(1), 0},
        {"accountindex", V::Real(3), 0},       {"ps_create_backup", V::Real(1), 0},
        {"ps5_nospace_dialog", V::Real(0), 0}, {"ps5_retrysavewhennospace", V::Real(0), 0},
        {"temprloc", V::String("/tmp"), 0},    {"colour", V::Real(0), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Call("buffer_async_group_option", {V::String(c.name), c.value}), c.result);
    }
    EXPECT_EQ(Call("buffer_async_group_option", {V::Real(4), V::Real(0)}), 0);
    EXPECT_NE(m_log.Text().find("unknown option colour passed to F_BUFFER_Async_Group_Option\n"), std::string::npos);
}

// The option answers 0 whether or not the folder is accepted, so the count of write paths shows
// the outcome.
TEST_F(BufferAsync, TemprlocOpensOnlyTheSaveAreaAndTheTemporaryDirectory)
{
    const struct {
        std::string folder;
        bool added;
    } cases[] = {
        {(m_save / "slots").string(), true},
        {(fs::temp_directory_path() / "scratch").string(), true},
        {"/etc", false},
        {(fs::temp_directory_path() / ".." / "etc").string(), false},
        {"/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        AllowedPaths_Clear();
        EXPECT_EQ(Call("buffer_async_group_option", {V::String("temprloc"), V::String(c.folder.c_str())}), 0);
        EXPECT_EQ(AllowedPaths_Count(ALLOWED_PATHS_WRITE), c.added ? 1 : 0);
    }
    EXPECT_NE(m_log.Text().find("temprloc /etc is outside"), std::string::npos);
}

TEST_F(BufferAsync, GroupErrors)
{
    const int32_t buffer = Buffer({1, 2, 3, 4});
    EXPECT_EQ(Raised("buffer_async_group_end"), "no matching buffer_group_begin");
    EXPECT_EQ(Raised("buffer_async_group_begin", {V::String("bad name")}),
              "Group name should not contain whitespace or slash characters.");
    EXPECT_EQ(Raised("buffer_async_group_begin", {V::String("a/b")}),
              "Group name should not contain whitespace or slash characters.");
    Call("buffer_async_group_begin", {V::String("slot1")});
    // The refused end leaves the group open, which the next begin shows by failing with the
    // message about one group at a time.
    EXPECT_EQ(Raised("buffer_async_group_end"), "no content in group to save");
    EXPECT_EQ(Raised("buffer_async_group_begin", {V::String("slot2")}), "only one buffer group at a time");
    EXPECT_EQ(Load(buffer, "a.sav"), -1);
    EXPECT_EQ(Load(buffer, "b.sav"), -1);
    // The loads already queued fix the group's direction, so a save is turned away from then on.
    EXPECT_EQ(Raised("buffer_save_async", {V::Real(buffer), V::String("c.sav"), V::Real(0), V::Real(4)}),
              "mixing async save and loads in the same group");
    EXPECT_EQ(Raised("buffer_load_async", {V::Real(77), V::String("d.sav"), V::Real(0), V::Real(4)}),
              "Illegal Buffer Index 77");
    // One reference for each of the two queued loads. The refused save and the load with a bad
    // index added none.
    EXPECT_EQ(GetIBuffer(buffer)->m_refCount, 2);
    const double id = Call("buffer_async_group_end");
    EXPECT_GE(id, 0);
    EXPECT_EQ(Run(id).status, 0); // neither file exists
    EXPECT_EQ(GetIBuffer(buffer)->m_refCount, 0);
    // The files are checked in the reverse of the order they were added, b.sav before a.sav.
    EXPECT_NE(m_log.Text().find("LOAD: checking file b.sav\nLOAD: checking file a.sav\nLOAD: numFiles 2, "
                                "numBundleFiles 0\n"),
              std::string::npos);
}

// Ending a group frees the way for the next even though its request has not run yet. Three saves
// make two requests, one for each group, and both files of slot1 share a single event.
TEST_F(BufferAsync, ASecondGroupSavesIntoItsFolderWithOneEvent)
{
    const int32_t buffer = Buffer({'a', 'b', 'c', 'd'});
    Call("buffer_async_group_begin", {V::String("slot1")});
    EXPECT_EQ(Save(buffer, "a.sav", 0, 2), -1);
    EXPECT_EQ(Save(buffer, "b.sav", 2, 2), -1);
    const double first = Call("buffer_async_group_end");
    Call("buffer_async_group_begin", {V::String("slot2")});
    EXPECT_EQ(Save(buffer, "c.sav", 0, 4), -1);
    const double second = Call("buffer_async_group_end");
    EXPECT_NE(first, second);
    EXPECT_EQ(s_started.size(), 2u);
    const Event event = Run(first);
    EXPECT_EQ(event.subtype, 72);
    EXPECT_EQ(event.id, first);
    EXPECT_EQ(event.status, 1);
    EXPECT_EQ(event.error, 0);
    EXPECT_EQ(Read(m_save / "slot1" / "a.sav"), "ab");
    EXPECT_EQ(Read(m_save / "slot1" / "b.sav"), "cd");
    EXPECT_EQ(Run(second).status, 1);
    EXPECT_EQ(Read(m_save / "slot2" / "c.sav"), "abcd");
}

TEST_F(BufferAsync, BundleAndSaveLoadsDoNotMixInAGroup)
{
    Write(m_game / "shipped.sav", "game");
    const int32_t one = Buffer({0}), two = Buffer({0});
    Call("buffer_async_group_begin", {V::String("slot1")});
    Load(one, "mine.sav");
    Load(two, "shipped.sav");
    // mine.sav exists nowhere and counts as save data, while shipped.sav is found in the game
    // directory. That gives two files with one from the bundle, and the group is refused before
    // any request starts.
    EXPECT_EQ(Raised("buffer_async_group_end"), "Do not mix buffer loads from bundle and savedata in one group.");
    EXPECT_TRUE(s_started.empty());
    EXPECT_NE(m_log.Text().find("LOAD: numFiles 2, numBundleFiles 1\n"), std::string::npos);
    // Both deletes succeed because the refused group gave back the references its loads had taken.
    EXPECT_EQ(Call("buffer_delete", {V::Real(one)}), 0);
    EXPECT_EQ(Raised("buffer_delete", {V::Real(two)}), "(no error)");
    EXPECT_EQ(GetIBuffer(two), nullptr);
}

TEST_F(BufferAsync, DefaultAndGroupFoldersAndTheGameDirectoryBehindThem)
{
    const struct {
        const char* label;
        const char* group; // nullptr: outside a group
        fs::path file;
        const char* name;
        double status;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"default folder", nullptr, m_save / "default" / "a.sav", "a.sav", 1, {'s', 'v'}},
        {"group folder", "slot1", m_save / "slot1" / "b.sav", "b.sav", 1, {'s', 'v'}},
        {"bare name in the save area", nullptr, m_save / "c.sav", "c.sav", 1, {'s', 'v'}},
        {"game directory", nullptr, m_game / "d.sav", "d.sav", 1, {'s', 'v'}},
        {"missing file", nullptr, m_save / "unused" / "e.sav", "nowhere.sav", 0, {7, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Write(c.file, "sv");
        const int32_t buffer = Buffer({7, 7});
        if (c.group) Call("buffer_async_group_begin", {V::String(c.group)});
        double id = Load(buffer, c.name, 0, -1);
        // Inside the group the load gave -1, so the id to run is the one from the end call.
        if (c.group) id = Call("buffer_async_group_end");
        EXPECT_EQ(Run(id).status, c.status);
        EXPECT_EQ(BytesOf(*GetIBuffer(buffer)), c.bytes);
    }
}

TEST_F(BufferAsync, ASaveOutsideAGroupWritesIntoDefault)
{
    const int32_t buffer = Buffer({'x', 'y', 'z'});
    const double id = Save(buffer, "a.sav", 0, 3);
    EXPECT_GE(id, 0);
    const Event event = Run(id);
    EXPECT_EQ(event.id, id);
    EXPECT_EQ(event.status, 1);
    EXPECT_EQ(Read(m_save / "default" / "a.sav"), "xyz");
}

TEST_F(BufferAsync, TheSavedRangeIsHeldToTheBuffer)
{
    // The range is cut to the four bytes present. Offset -3 with size 5 covers -3 up to 2, which
    // leaves bytes 0 and 1, "ab". Size -1 saves nothing. In the last two rows offset plus size
    // exceeds the largest int32_t, by one in the case of 1 + 2147483647.
    const struct {
        double offset, size;
        std::string saved;
    } cases[] = {
        {0, 4, "abcd"},
        {1, 2, "bc"},
        {2, 100, "cd"},
        {-3, 5, "ab"},
        {9, 4, ""},
        {0, -1, ""},
        {2147483647.0, 2147483647.0, ""},
        {1, 2147483647.0, "bcd"},
    };
    const int32_t buffer = Buffer({'a', 'b', 'c', 'd'});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + " " + std::to_string(c.size));
        // An empty range still counts as a successful save. The same file is used each time, so a
        // shorter result such as "bc" after "abcd" also shows that old contents are replaced.
        EXPECT_EQ(Run(Save(buffer, "r.sav", c.offset, c.size)).status, 1);
        EXPECT_EQ(Read(m_save / "default" / "r.sav"), c.saved);
    }
}

TEST_F(BufferAsync, DeleteIsRefusedWhileALoadWaits)
{
    Write(m_save / "default" / "a.sav", "hello");
    const int32_t buffer = Buffer({0});
    const double id = Load(buffer, "a.sav");
    EXPECT_EQ(Raised("buffer_delete", {V::Real(buffer)}), "Cannot delete buffer, it's in use by 1 others");
    EXPECT_EQ(Run(id).status, 1);
    // The buffer had one byte and now holds all five of the file.
    EXPECT_EQ(BytesOf(*GetIBuffer(buffer)), BytesOf("hello", 5));
    EXPECT_EQ(Raised("buffer_delete", {V::Real(buffer)}), "(no error)");
    EXPECT_EQ(GetIBuffer(buffer), nullptr);

    // A request dropped unrun (the run's reset) gives its reference back too.
    const int32_t other = Buffer({0});
    Load(other, "a.sav");
    s_started.clear();
    EXPECT_EQ(GetIBuffer(other)->m_refCount, 0);
}

} // namespace
