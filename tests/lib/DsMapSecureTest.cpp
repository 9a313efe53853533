// Secure map data: round trips through a file and a buffer, the machine block's binding to one
// machine and one game, and every damaged input refused with -1.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "DsTestSupport.h"
#include "core/MemoryManager.h"
#include "lib/Buffer.h"
#include "lib/BufferTable.h"
#include "lib/DsMapSecure.h"
#include "lib/JsonValues.h"
#include "lib/LoadSave.h"

namespace {

// Tests change this between calls to pose as another machine; FakeMachineId reads it anew each
// time it is asked.
std::string s_machineId = "machine-one";
std::string FakeMachineId()
{
    return s_machineId;
}

class DsMapSecure : public DsFixture {
protected:
    void SetUp() override
    {
        DsFixture::SetUp();
        // A test may end while posing as "machine-two", so the id is put back before each test.
        s_machineId = "machine-one";
        DsMapSecure_SetMachineIdSource(FakeMachineId);
        DsMapSecure_SetGameName("Secure Game");
        // The directory must exist before the load and save code is pointed at it.
        std::filesystem::create_directories(m_root);
        LoadSave_SetDirectories(m_root.c_str(), m_root.c_str());
    }
    void TearDown() override
    {
        LoadSave_SetDirectories("", "");
        std::filesystem::remove_all(m_root);
        // The tests leave their buffers open; the reset drops them all, so that none reaches the
        // next test.
        BufferTable_Reset();
        // The source and the game name outlast the fixture, so both are withdrawn here for tests
        // that run later in the same process.
        DsMapSecure_SetMachineIdSource(nullptr);
        DsMapSecure_SetGameName(nullptr);
        DsFixture::TearDown();
    }

    static std::string JsonOf(double map)
    {
        char* text = nullptr;
        // The text comes back allocated and belongs to the caller: it is copied first and then
        // freed through MemoryManager. A null text becomes an empty string.
        DsMapToJsonText(int32_t(map), &text);
        std::string copy = text != nullptr ? text : "";
        MemoryManager::Free(text);
        return copy;
    }

    // A map holding a value of every kind that JSON keeps: numbers, texts, a nested map and list.
    static double FullMap()
    {
        const double map = NewMap();
        Call("ds_map_add", {R(map), S("real"), R(2.5)});
        // The text has a two-byte UTF-8 character and quotes, which JSON must escape, so both have
        // to survive the round trip.
        Call("ds_map_add", {R(map), S("text"), S("caf\xc3\xa9 \"quoted\"")});
        const double inner = NewMap();
        Call("ds_map_add", {R(inner), S("depth"), R(2)});
        // Added this way, the inner map belongs to the outer one and is written as a nested
        // object, not as its index.
        Call("ds_map_add_map", {R(map), S("map"), R(inner)});
        Call("ds_map_add_list", {R(map), S("list"), R(ListOf({R(1), S("two")}))});
        return map;
    }

    std::string ReadFile(const char* name) const
    {
        // Opened as binary so that sizes and positions match the bytes on disk; a missing file
        // reads as an empty string.
        std::ifstream file(m_root / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    void WriteFile(const char* name, const std::string& bytes) const
    {
        std::ofstream(m_root / name, std::ios::binary) << bytes;
    }

    // The process id in the name keeps test processes that run side by side from deleting each
    // other's files.
    std::filesystem::path m_root = std::filesystem::temp_directory_path() /
                                   ("ds-map-secure-" + std::to_string(::getpid()));
};

TEST_F(DsMapSecure, MachineBlockIsTwoLowerCaseDigestsAndHidesTheId)
{
    const std::string block = DsMapSecure_MachineBlock();
    ASSERT_EQ(block.size(), size_t(kSecureMachineBlockSize));
    EXPECT_EQ(block.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(block.find("machine-one"), std::string::npos);
    s_machineId = "machine-two";
    // The first 40 characters follow the machine id and the last 40 do not, so changing the id
    // must alter the first half alone.
    EXPECT_NE(DsMapSecure_MachineBlock().substr(0, 40), block.substr(0, 40));
    EXPECT_EQ(DsMapSecure_MachineBlock().substr(40), block.substr(40));
}

TEST_F(DsMapSecure, EmptyAndFullMapsRoundTripThroughAFileAndABuffer)
{
    for (const double map : {NewMap(), FullMap()}) {
        SCOPED_TRACE(JsonOf(map));
        // Only the root directory was created, so the save has to make "slot" itself; 0 means
        // success.
        EXPECT_EQ(Number(Call("ds_map_secure_save", {R(map), S("slot/map.sav")})), 0);
        const std::string file = ReadFile("slot/map.sav");
        EXPECT_EQ(file.find("machine-one"), std::string::npos);
        const double loaded = Number(Call("ds_map_secure_load", {S("slot/map.sav")}));
        ASSERT_GE(loaded, 0);
        // Loading builds a new map instead of filling or returning the saved one, so the two can
        // be compared by their JSON.
        EXPECT_NE(loaded, map);
        EXPECT_EQ(JsonOf(loaded), JsonOf(map));

        // After other data, read from the read position.
        const int32_t buffer = CreateBuffer(16, BUFFER_GROW, 1);
        Buffer_Standard* bytes = GetIBuffer(buffer);
        bytes->WriteBytes("head", 1, 4);
        Call("ds_map_secure_save_buffer", {R(map), R(buffer)});
        // Saving starts at the write position, behind the four bytes of "head", and adds exactly
        // as many bytes as the file has; the buffer of 16 bytes must grow for it.
        EXPECT_EQ(bytes->m_usedSize, 4 + int32_t(file.size()));
        // Loading starts at the cursor, so it is set to 4 to skip "head"; at 0 the block would be
        // read from the wrong place.
        bytes->m_cursor = 4;
        const double fromBuffer = Number(Call("ds_map_secure_load_buffer", {R(buffer)}));
        ASSERT_GE(fromBuffer, 0);
        EXPECT_EQ(JsonOf(fromBuffer), JsonOf(map));
    }
}

TEST_F(DsMapSecure, ForeignOrDamagedDataGivesMinusOne)
{
    Call("ds_map_secure_save", {R(FullMap()), S("good.sav")});
    const std::string good = ReadFile("good.sav");
    std::string edited = good;
    // The body starts at byte 80, so byte 90 lies inside it. It is swapped for another valid
    // Base64 character, so the refusal cannot come from the alphabet.
    edited[90] = edited[90] == 'A' ? 'B' : 'A';
    std::string badBase64 = good;
    // '*' is not in the Base64 alphabet, so the decoding itself must fail here.
    badBase64[100] = '*';
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"an edited body", edited},
        {"79 bytes", good.substr(0, 79)},
        {"the block alone", good.substr(0, 80)},
        {"Base64 that does not decode", badBase64},
        {"a body cut inside a group", good.substr(0, good.size() - 1)},
        {"an empty file", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFile("bad.sav", c.bytes);
        EXPECT_EQ(Number(Call("ds_map_secure_load", {S("bad.sav")})), -1);
        const int32_t buffer = CreateBuffer(0, BUFFER_GROW, 1);
        GetIBuffer(buffer)->WriteBytes(c.bytes.data(), 1, int32_t(c.bytes.size()));
        // Writing moved the cursor to the end, so it goes back to 0; otherwise the load would fail
        // for want of data and not because of the damage.
        GetIBuffer(buffer)->m_cursor = 0;
        EXPECT_EQ(Number(Call("ds_map_secure_load_buffer", {R(buffer)})), -1);
    }
    EXPECT_EQ(Number(Call("ds_map_secure_load", {S("missing.sav")})), -1);

    s_machineId = "machine-two";
    EXPECT_EQ(Number(Call("ds_map_secure_load", {S("good.sav")})), -1);
    s_machineId = "machine-one";
    DsMapSecure_SetGameName("Another Game");
    EXPECT_EQ(Number(Call("ds_map_secure_load", {S("good.sav")})), -1);
    DsMapSecure_SetGameName("Secure Game");
    // With the first id and name restored, the same file loads again, so the two refusals came
    // from the machine and the game name and not from a damaged file.
    EXPECT_GE(Number(Call("ds_map_secure_load", {S("good.sav")})), 0);
}

TEST_F(DsMapSecure, BufferLoadStopsAtTheUsedSize)
{
    const double map = FullMap();
    const int32_t buffer = CreateBuffer(4096, BUFFER_FIXED, 1);
    Call("ds_map_secure_save_buffer", {R(map), R(buffer)});
    Buffer_Standard* bytes = GetIBuffer(buffer);
    const int32_t used = bytes->m_usedSize;
    bytes->m_cursor = 0;
    // Four characters are one whole Base64 group, so the length still looks right, and the cut
    // bytes are still in the buffer's memory. A load that read on past the used size would
    // succeed.
    bytes->m_usedSize = used - 4;
    EXPECT_EQ(Number(Call("ds_map_secure_load_buffer", {R(buffer)})), -1);
    // The failed load may have moved the cursor, so it is set back before the full data is tried.
    bytes->m_cursor = 0;
    bytes->m_usedSize = used;
    EXPECT_GE(Number(Call("ds_map_secure_load_buffer", {R(buffer)})), 0);
    // A buffer index that names no buffer gives -1 as well, where a bad map index raises an error.
    EXPECT_EQ(Number(Call("ds_map_secure_load_buffer", {R(99)})), -1);
}

TEST_F(DsMapSecure, BadMapIndexRaisesTheDataStructureError)
{
    const int32_t buffer = CreateBuffer(16, BUFFER_GROW, 1);
    for (const char* name : {"ds_map_secure_save", "ds_map_secure_save_buffer"}) {
        SCOPED_TRACE(name);
        // The file form takes a name and the buffer form an index, but the error concerns the map
        // in the first argument.
        const TV second = std::string(name) == "ds_map_secure_save" ? S("x.sav") : R(buffer);
        EXPECT_NE(Raised(name, {R(42), second}).find("Data structure with index does not exist"), std::string::npos);
    }
    // The map is checked before the file is opened, so a failed save leaves no empty file behind.
    EXPECT_FALSE(std::filesystem::exists(m_root / "x.sav"));
}

} // namespace
