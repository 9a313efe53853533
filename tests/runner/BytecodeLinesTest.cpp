// The source lines of packed bytecode: the assembler's .line records, written into the side file
// by the packer, read back by the loader into the line tables and source texts the debugger's
// steps and the error reports ask.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Assembler.h"
#include "DataFileWriter.h"
#include "DebugInfoWriter.h"
#include "RoomWriter.h"
#include "runner/data/DebugInfo.h"
#include "core/ErrorReport.h"
#include "runner/data/Code.h"
#include "runner/data/DebugLineMap.h"
#include "vm/VMBuffer.h"
#include "vm/VMExec.h"

namespace {

// Loaded debug information and the line maps cached from it outlive a single test, so both are
// dropped after each one; otherwise a later test could find the lines of an earlier listing under
// the same code index.
class BytecodeLines : public testing::Test {
protected:
    void TearDown() override
    {
        LineMapCache_ClearForTests();
        DebugInfo_Free();
    }
};

// A listing that fails to assemble is recorded as a failure but does not stop the test, so a
// caller that indexes the result should check its size first. The name t.code is the one the
// assembler puts in its messages.
std::vector<AssembledEntry> Assemble(const std::string& listing)
{
    std::vector<AssembledEntry> entries;
    std::string error;
    EXPECT_TRUE(Assembler_Assemble(listing, "t.code", &entries, &error)) << error;
    return entries;
}

TEST_F(BytecodeLines, EachEntrysLinesComeBackFromThePackedSideFile)
{
    const std::vector<AssembledEntry> entries = Assemble(".code first\n"
                                                         ".line 1 \"var a = 1;\"\n"
                                                         "    push.i 1\n"
                                                         "    popz.i\n"
                                                         ".line 3 \"var b = \\\"\xC3\xBC\\\";\"\n"
                                                         "    push.i 2\n"
                                                         "    popz.i\n"
                                                         ".line 4\n"
                                                         "    exit.i\n"
                                                         ".code none\n"
                                                         "    exit.i\n"
                                                         ".code later\n"
                                                         ".line 2 \"b();\"\n"
                                                         "    exit.i\n");
    ASSERT_EQ(entries.size(), 3u);
    std::string error;
    ASSERT_TRUE(DebugInfo_Load(Pack_BuildBytecodeDebugInfo(entries), &error)) << error;
    ASSERT_STREQ(DebugInfo_SourceText(0), "var a = 1;\n \nvar b = \"\xC3\xBC\";\n ");
    EXPECT_EQ(DebugInfo_SourceText(1), nullptr) << "an entry without lines has no text";
    EXPECT_EQ(DebugInfo_GetForCode(1), nullptr);
    ASSERT_STREQ(DebugInfo_SourceText(2), " \nb();");
    EXPECT_EQ(DebugInfo_SourceText(3), nullptr);

    struct Case {
        int32_t code;
        int32_t offset;
        int32_t line;
        const char* text;
    } cases[] = {
        {0, 0, 1, "var a = 1;"},  {0, 4, 1, "var a = 1;"},        {0, 8, 3, "var b = \"\xC3\xBC\";"},
        {0, 12, 3, "var b = \"\xC3\xBC\";"}, {0, 16, 4, " "}, {2, 0, 2, "b();"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " at " + std::to_string(c.offset));
        DebugLineEntry entry;
        ASSERT_TRUE(DebugInfo_FindLineEntry(DebugInfo_GetForCode(c.code), c.offset, &entry));
        EXPECT_EQ(DebugInfo_GetLineNumber(&entry, DebugInfo_SourceText(c.code)), c.line);
        EXPECT_EQ(DebugInfo_GetSourceLine(&entry, DebugInfo_SourceText(c.code)), c.text);
    }
}

// A runtime error's report names the running instruction's line and its text when the code has
// them, and only the function otherwise.
TEST_F(BytecodeLines, TheInterpreterPositionGivesTheRunningLine)
{
    const std::vector<AssembledEntry> entries = Assemble(".code twl_Object_obj_a_Step_0\n"
                                                         ".line 1 \"x = 1;\"\n"
                                                         "    push.i 1\n"
                                                         "    popz.i\n"
                                                         ".line 2 \"y = x / 0;\"\n"
                                                         "    exit.i\n");
    std::string error;
    ASSERT_TRUE(DebugInfo_Load(Pack_BuildBytecodeDebugInfo(entries), &error)) << error;
    VMBuffer buffer(entries[0].code.data(), int32_t(entries[0].code.size()), 0, 0);
    CCode code(0, 0);
    code.m_buffer = &buffer;
    VMExecContext context;
    context.name = "twl_Object_obj_a_Step_0";
    context.codeObject = &code;
    // The position is read from this context, so the test fills one in by hand and runs no
    // bytecode.
    g_VMCurrentContext = &context;
    // The last case repeats position 8 with the source text taken away: the function's name is
    // still given, but hasCodeBuffer is false and the line is 0, although the side file stays
    // loaded.
    struct Case {
        bool text;
        int32_t position;
        int32_t line; // 0: none given
        const char* lineText;
    } cases[] = {{true, 0, 1, "x = 1;"}, {true, 4, 1, "x = 1;"}, {true, 8, 2, "y = x / 0;"}, {false, 8, 0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        code.m_text = c.text ? DebugInfo_SourceText(0) : "";
        context.instructionPosition = c.position;
        InterpreterPosition position;
        ASSERT_TRUE(VM_InterpreterPosition(&position));
        EXPECT_STREQ(position.scriptName, "twl_Object_obj_a_Step_0");
        EXPECT_EQ(position.hasCodeBuffer, c.line != 0);
        EXPECT_EQ(position.line, c.line);
        if (c.lineText != nullptr) {
            EXPECT_STREQ(position.lineText, c.lineText);
        }
    }
    // The context and the buffer are locals of this test, so the global and the code object let go
    // of them before they are destroyed.
    g_VMCurrentContext = nullptr;
    code.m_buffer = nullptr;
}

// An empty result tells the caller that there is nothing to write, as opposed to a side file with
// empty tables.
TEST_F(BytecodeLines, NoLinesWriteNoSideFile)
{
    EXPECT_TRUE(Pack_BuildBytecodeDebugInfo(Assemble(".code e\n    exit.i\n")).empty());
}

// A side file whose source records name nothing inside it still loads; its code has no text.
TEST_F(BytecodeLines, SourceRecordsOutsideTheFileGiveNoText)
{
    PackDebugInfo input;
    input.recordIndices = {0, 0, 0};
    input.lineTables = {std::vector<uint32_t>{0, 0}};
    // One record is zero and the other two are offsets far beyond so small a file. The loop below
    // also asks for code 3, which lies past the three records.
    input.sourceRecords = {0, 0xFFFFFF00u, 0x7FFFFFFFu};
    DataFileWriter file;
    Pack_WriteDebugInfo(file, input);
    std::string error;
    ASSERT_TRUE(DebugInfo_Load(file.Finish(), &error)) << error;
    for (int32_t code = 0; code < 4; ++code) EXPECT_EQ(DebugInfo_SourceText(code), nullptr) << code;
    // The line table is found without its text, so a bad source record does not cost the code its
    // offsets.
    EXPECT_NE(DebugInfo_GetForCode(0), nullptr);
}

TEST(BytecodeLineRecords, TheListingsLineTextsAndTheirRefusals)
{
    std::vector<AssembledEntry> entries;
    std::string error;
    // Semicolons between the quotes belong to the text; the one after the closing quote starts a
    // comment.
    ASSERT_TRUE(Assembler_Assemble(".code e\n.line 7 \"f(); ; not a comment\" ; a comment\n    exit.i\n", "t.code",
                                   &entries, &error))
        << error;
    ASSERT_EQ(entries[0].lines.size(), 1u);
    EXPECT_EQ(entries[0].lines[0].line, 7);
    EXPECT_EQ(entries[0].lines[0].text, "f(); ; not a comment");
    // Refused in turn: a text without quotes, a line below 1, a line number too large, a text with
    // a newline escape, which would shift the rows of the joined source, and a second text.
    for (const char* bad : {".line 2 f();", ".line 0", ".line 1000001", ".line 2 \"a\\nb\"", ".line 2 \"a\" \"b\""}) {
        SCOPED_TRACE(bad);
        entries.clear();
        EXPECT_FALSE(Assembler_Assemble(std::string(".code e\n") + bad + "\n    exit.i\n", "t.code", &entries, &error));
        EXPECT_NE(error.find("t.code:2: .line"), std::string::npos) << error;
    }
}

} // namespace

// The creation code of placed instances is named in the side file, in the order the debugger
// reads it: room by room, the instances with an id and creation code. A name that is empty, past
// the table's end, or at an offset outside the file, is none.
TEST_F(BytecodeLines, CreationCodeNamesAreReadInRoomOrder)
{
    // Names are matched to instances by position, so the instance without creation code still has
    // an empty slot in its room's list. The second room is not present, and its instance adds
    // nothing.
    std::vector<PackRoom> rooms(3);
    rooms[0].instances.resize(3);
    rooms[0].instances[0].id = 100001;
    rooms[0].instances[0].creationCode = 4;
    rooms[0].instances[1].id = 100002; // no creation code
    rooms[0].instances[2].id = 100003;
    rooms[0].instances[2].creationCode = 5;
    rooms[0].creationCodeNames = {"cc_first", "", "cc_third"};
    rooms[1].present = false;
    rooms[1].instances.resize(1);
    rooms[1].instances[0].creationCode = 6;
    rooms[2].instances.resize(1);
    rooms[2].instances[0].id = 100004;
    rooms[2].instances[0].creationCode = 7;
    rooms[2].creationCodeNames = {""};
    const std::vector<std::string> names = Pack_CreationCodeNames(rooms);
    // The empty name from the last room keeps its place, since dropping it would move every later
    // name to the wrong index.
    EXPECT_EQ(names, (std::vector<std::string>{"cc_first", "cc_third", ""}));
    const std::vector<uint8_t> side = Pack_BuildBytecodeDebugInfo({}, names);
    ASSERT_FALSE(side.empty()) << "names alone make a side file";
    std::string error;
    ASSERT_TRUE(DebugInfo_Load(side, &error)) << error;
    EXPECT_STREQ(DebugInfo_CreationCodeName(0), "cc_first");
    EXPECT_STREQ(DebugInfo_CreationCodeName(1), "cc_third");
    EXPECT_EQ(DebugInfo_CreationCodeName(2), nullptr) << "an empty name";
    EXPECT_EQ(DebugInfo_CreationCodeName(3), nullptr) << "past the table";
    EXPECT_EQ(DebugInfo_GetForCode(0), nullptr) << "and no line tables";

    // This file is loaded over the previous one, so index 0, which gave cc_first before, must now
    // give nothing: its word is zero, and the other points past the end.
    PackDebugInfo input;
    input.instanceWords = {0, 0xFFFFFF00u};
    DataFileWriter file;
    Pack_WriteDebugInfo(file, input);
    ASSERT_TRUE(DebugInfo_Load(file.Finish(), &error)) << error;
    EXPECT_EQ(DebugInfo_CreationCodeName(0), nullptr);
    EXPECT_EQ(DebugInfo_CreationCodeName(1), nullptr) << "outside the file";
}
