// The debugger's view of code: line-table lookups, line maps with "#line " directives, source
// lines, and the bytecode listing of every operand kind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/FunctionTable.h"
#include "debug/DebugGameData.h"
#include "runner/data/DebugInfo.h"
#include "vm/VMInstruction.h"

namespace {

// Feeds small literal texts, line tables and hand-built instruction words to the debug lookups and
// compares the exact positions, lines and listing strings that come back. ListOne, fed by Code,
// cuts one listing line at fixed columns, so the bytecode tests compare just name and operand. The
// line map cache and the program string table are global state: the fixture clears the cache
// around each test, and clears the string table afterwards because the test that sets it passes a
// pointer to its own local vector.
class DebugGameData : public testing::Test {
protected:
    void SetUp() override { LineMapCache_ClearForTests(); }
    void TearDown() override
    {
        LineMapCache_ClearForTests();
        Debug_SetProgramStrings(nullptr);
    }
};

struct Code {
    std::vector<uint8_t> bytes;
    Code& Word(uint32_t word) { return Put(&word, 4); }
    template <class T>
    Code& Operand(T value)
    {
        // The argument's type decides the operand's width, so the casts at the calls matter: 1.5
        // adds eight bytes, 0.25f four.
        return Put(&value, sizeof value);
    }
    Code& Put(const void* data, size_t size)
    {
        const auto* at = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), at, at + size);
        return *this;
    }
};

// The listing line without its address, bytes and padding: the name with its suffixes and the
// operand, at the columns the listing puts them.
struct Listed {
    std::string name;
    std::string operand;
};

Listed ListOne(const Code& code, int32_t offset = 0, int32_t* next = nullptr)
{
    std::string line;
    const int32_t after = Debug_Disassemble(code.bytes.data(), int32_t(code.bytes.size()), offset, &line);
    if (next != nullptr) *next = after;
    // "[%08x] %08x : " is 22 bytes; the name starts where the column counter (11 at the bytes)
    // reached 36, the operand where it reached 46.
    EXPECT_GE(line.size(), 58u) << line;
    EXPECT_EQ(line.back(), '\n');
    // These come to 47 and 57, so a line with an empty operand is 57 bytes and a newline, the 58
    // asked for above.
    const size_t nameAt = 22 + (36 - 11);
    const size_t operandAt = 22 + (46 - 11);
    std::string name = line.substr(nameAt, operandAt - nameAt);
    // For a name column of blanks find_last_not_of returns npos, and npos + 1 wraps to 0, so the
    // whole name is erased.
    name.erase(name.find_last_not_of(' ') + 1);
    return Listed{name, line.substr(operandAt, line.size() - operandAt - 1)};
}

TWL_BUILTIN(Listed_builtin)
{}

} // namespace

TEST_F(DebugGameData, ALineTableEntryIsTheLastNotAboveTheOffset)
{
    // Pairs of code offset and source position: from 4 position 0, from 12 position 5, from 20
    // position 9. The 6 given to the table counts the words, not the pairs.
    const int32_t words[] = {4, 0, 12, 5, 20, 9};
    const DebugLineTable table{6, reinterpret_cast<const uint8_t*>(words)};
    struct Case {
        int32_t offset;
        bool found;
        int32_t position;
    } cases[] = {{2, false, 0}, {4, true, 0}, {11, true, 0}, {12, true, 5}, {1000, true, 9}};
    // Offset 11 still belongs to the pair at 4, while 12 already takes the next one; 2 lies before
    // the first pair and finds nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        DebugLineEntry entry;
        EXPECT_EQ(DebugInfo_FindLineEntry(&table, c.offset, &entry), c.found);
        if (c.found) {
            EXPECT_EQ(entry.sourcePosition, c.position);
        }
    }
    DebugLineEntry entry;
    EXPECT_FALSE(DebugInfo_FindLineEntry(static_cast<const DebugLineTable*>(nullptr), 0, &entry));
    const DebugLineTable empty{0, nullptr};
    EXPECT_FALSE(DebugInfo_FindLineEntry(&empty, 0, &entry));
}

TEST_F(DebugGameData, ThreeCodePointsMapToTwoLines)
{
    const char* text = "a\nb";
    const LineMap map = DebugInfo_ParseLineDirective(text);
    ASSERT_EQ(map.count, 2);
    ASSERT_EQ(map.entries.size(), 3u);
    EXPECT_EQ(map.entries[0].position, 0);
    EXPECT_EQ(map.entries[0].line, 1);
    EXPECT_EQ(map.entries[1].position, 1);
    EXPECT_EQ(map.entries[1].line, 2);
    EXPECT_EQ(map.entries[2].position, 3) << "the sentinel at the code-point count";
    EXPECT_EQ(map.entries[2].line, 2);
    struct Case {
        int32_t position;
        int32_t line;
    } cases[] = {{0, 1}, {1, 2}, {2, 2}, {3, -1}, {-1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        const DebugLineEntry entry{0, c.position};
        EXPECT_EQ(DebugInfo_GetLineNumber(&entry, text), c.line);
    }
    EXPECT_EQ(DebugInfo_GetLineNumber(nullptr, text), -1);
}

TEST_F(DebugGameData, CodePointsNotBytesArePositions)
{
    // "é" is two bytes and one code point: the newline after it is code point 1.
    const LineMap map = DebugInfo_ParseLineDirective("\xc3\xa9\nb");
    // The text is four bytes but three code points; counting bytes would give 2 and 4 here.
    ASSERT_EQ(map.entries.size(), 3u);
    EXPECT_EQ(map.entries[1].position, 1);
    EXPECT_EQ(map.entries[2].position, 3);
}

TEST_F(DebugGameData, ACutSequenceNeverSwallowsTheNewlineAfterIt)
{
    // 0xE2 leads three bytes; here a letter and a newline follow it, which stay their own.
    const char* text = "a\n\xe2"
                       "a\n\xe2";
    // The literal is split because \xe2 directly followed by a would be read as one longer hex
    // escape. The second lead byte stands at the very end, cut off by the terminator.
    const LineMap map = DebugInfo_ParseLineDirective(text);
    ASSERT_EQ(map.count, 3);
    ASSERT_EQ(map.entries.size(), 4u) << "one entry a newline, and the sentinel";
    EXPECT_EQ(map.entries[2].position, 4);
    EXPECT_EQ(map.entries[3].position, 6) << "six code points";
    const DebugLineEntry last{0, 5};
    EXPECT_EQ(DebugInfo_GetLineNumber(&last, text), 3);
    const DebugLineEntry past{0, 6};
    EXPECT_EQ(DebugInfo_GetLineNumber(&past, text), -1);
}

TEST_F(DebugGameData, ALineDirectiveRenumbersAndNamesTheFileUntilTheNext)
{
    const char* text = "x\n #line scr_walk.src 10\ny\nz\n #line other 3\nw";
    // The five newlines give entries 1 to 5, between the start and the sentinel. Entry 1 takes the
    // directive's own 10, so y gets 11 and z 12, until the second directive restarts at 3 and w
    // gets 4.
    const LineMap map = DebugInfo_ParseLineDirective(text);
    ASSERT_EQ(map.entries.size(), 7u);
    EXPECT_EQ(map.entries[1].line, 10);
    ASSERT_NE(map.entries[1].file, nullptr);
    EXPECT_EQ(*map.entries[1].file, "scr_walk.src");
    EXPECT_EQ(map.entries[2].line, 11) << "the line after the directive";
    EXPECT_EQ(map.entries[3].line, 12);
    ASSERT_NE(map.entries[3].file, nullptr);
    EXPECT_EQ(*map.entries[3].file, "scr_walk.src");
    EXPECT_EQ(map.entries[4].line, 3);
    EXPECT_EQ(*map.entries[4].file, "other");
    EXPECT_EQ(map.entries[5].line, 4);
    std::string file;
    const DebugLineEntry y{0, int32_t(std::strchr(text, 'y') - text)};
    EXPECT_EQ(DebugInfo_GetLineNumber(&y, text, &file), 11);
    EXPECT_EQ(file, "scr_walk.src");
}

TEST_F(DebugGameData, ADirectiveIsOnlyTakenTwoBytesAfterTheNewlineAndNeverReadPastTheText)
{
    struct Case {
        const char* name;
        const char* text;
        int32_t secondLine;
    } cases[] = {
        {"at the line's start", "x\n#line f 10\ny", 2},
        {"cut short", "x\n #lin", 2},
        {"newline last", "x\n", 2},
        {"directive without a number", "x\n #line f\ny", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LineMap map = DebugInfo_ParseLineDirective(c.text);
        ASSERT_GE(map.entries.size(), 3u);
        EXPECT_EQ(map.entries[1].line, c.secondLine);
    }
}

TEST_F(DebugGameData, TheSourceLineOfAPosition)
{
    const std::string longLine(300, 'q');
    const std::string text = "first\nsecond line\n" + longLine + "\nlast";
    struct Case {
        const char* name;
        int32_t position;
        std::string line;
    } cases[] = {
        {"first", 0, "first"},
        {"inside the second", 8, "second line"},
        {"the newline ends the line before", 5, "first"},
        {"long lines keep 255 bytes", 20, longLine.substr(0, 255)},
        {"past the end gives the last line", 100000, "last"},
    };
    // The second line takes positions 6 to 17, so 20 falls in the 300-byte line. Position 5 gives
    // the line it ends, whereas the line map counts a newline towards the next line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DebugLineEntry entry{0, c.position};
        EXPECT_EQ(DebugInfo_GetSourceLine(&entry, text.c_str()), c.line);
    }
    EXPECT_EQ(DebugInfo_GetSourceLine(nullptr, "x"), "<unknown source line>");
}

TEST_F(DebugGameData, TheLineMapIsBuiltOncePerText)
{
    const char* text = "a\nb\nc";
    const LineMap* first = &LineMapCache_Get(text);
    EXPECT_EQ(&LineMapCache_Get(text), first);
    EXPECT_EQ(first->count, 3);
}

TEST_F(DebugGameData, EveryOperandKindIsListed)
{
    // The function table is global: it is emptied here to start from a known state, and again at
    // the end so that this test's entry is not left behind.
    Code_Function_Free();
    Function_Add("listed_builtin", Listed_builtin, 0, 0);
    int32_t builtin = -1;
    ASSERT_TRUE(Code_Function_Find("listed_builtin", &builtin));
    const std::vector<std::string> strings = {"zero", "hello"};
    Debug_SetProgramStrings(&strings);
    // In these words bits 16 to 19 select the operand's type. The next offset is 4 when the word
    // holds everything, as in 0x8402FFFB, whose low half is -5 as a signed 16-bit number, and
    // otherwise 4 plus the operand's width: 8 for an int, 12 for a double.
    struct Case {
        const char* name;
        Code code;
        Listed listed;
        int32_t next;
    } cases[] = {
        {"push.i immediate", Code().Word(0x8402FFFB), {"push.i.i", "-5"}, 4},
        {"double", Code().Word(0xC0000000).Operand(1.5), {"push.d", "1.500000"}, 12},
        {"float", Code().Word(0xC0010000).Operand(0.25f), {"push.f", "0.250000"}, 8},
        {"int", Code().Word(0xC0020000).Operand(int32_t(-7)), {"push.i", "-7"}, 8},
        {"call of a built-in", Code().Word(0xD9020000).Operand(builtin), {"call.i", "listed_builtin"}, 8},
        {"call of a script id", Code().Word(0xD9020000).Operand(int32_t(100003)), {"call.i", "100003"}, 8},
        {"long", Code().Word(0xC0030000).Operand(int64_t(1) << 40), {"push.l", "1099511627776"}, 12},
        {"bool 1", Code().Word(0xC0040000).Operand(int32_t(1)), {"push.b", "true"}, 8},
        {"bool 2", Code().Word(0xC0040000).Operand(int32_t(2)), {"push.b", "false"}, 8},
        {"variable without its name", Code().Word(0xC0050000).Operand(uint32_t(0x12)), {"push.v", "$unknown$"}, 8},
        {"string outside the table", Code().Word(0xC0060000).Operand(int32_t(3)), {"push.s", "\"\""}, 8},
        // A suffix counts two columns whatever its length, so ".ds" pushes the operand one on.
        {"debugger string", Code().Word(0xC0070000).Operand(int32_t(1)), {"push.ds", " \"hello\""}, 8},
        {"debugger string outside", Code().Word(0xC0070000).Operand(int32_t(9)), {"push.ds", " \"\""}, 8},
        {"empty type", Code().Word(0xC00F0002), {"push.e", "2"}, 4},
        {"popz of nothing", Code().Word(0x9E000000), {"popz.d", ""}, 4},
        {"cut operand", Code().Word(0xC0000000).Operand(int32_t(0)), {"push.d", ""}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t next = 0;
        // The cut double has four of its eight operand bytes, so no operand is listed and the next
        // offset stops at the end of the code, 8, not at 12.
        const Listed listed = ListOne(c.code, 0, &next);
        EXPECT_EQ(listed.name, c.listed.name);
        EXPECT_EQ(listed.operand, c.listed.operand);
        EXPECT_EQ(next, c.next);
    }
    Code_Function_Free();
}

TEST_F(DebugGameData, ABranchListsItsTargetAsAnAbsoluteOffset)
{
    // popz, then b +3 units (to 16), then b -1 unit (back to 4).
    const Code code = Code().Word(0x9E000000).Word(0xB6000003).Word(0xB6000000 | 0x7FFFFF);
    int32_t next = 0;
    // Targets count four-byte units from the branch's own offset: 4 + 3 * 4 is 16, and 8 - 1 * 4
    // is 4. The second distance has its low 23 bits all set, which is -1 as a signed number.
    EXPECT_EQ(ListOne(code, 4, &next).operand, "0x00000010");
    EXPECT_EQ(ListOne(code, 8).operand, "0x00000004");
    EXPECT_EQ(ListOne(code, 4).name, "b") << "a branch has no type suffix";
    const std::string listing = Debug_DisassembleCode(code.bytes.data(), int32_t(code.bytes.size()));
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 3);
}
