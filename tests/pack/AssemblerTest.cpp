#include "Assembler.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::vector<uint32_t> Words(const std::vector<uint8_t>& code)
{
    std::vector<uint32_t> words(code.size() / 4);
    std::memcpy(words.data(), code.data(), words.size() * 4);
    return words;
}

TEST(Assembler, EachInstructionBecomesItsWordsInTheListingsSpelling)
{
    struct Case {
        const char* line;
        std::vector<uint32_t> words;
    };
    const Case cases[] = {
        {"push.i 5", {0x84020005}},
        {"push.i -1", {0x8402FFFF}},
        {"push.i 40000", {0xC0020000, 40000}}, // beyond the immediate
        {"push.b 1", {0xC0040000, 1}},
        {"push.d 1.5", {0xC0000000, 0x00000000, 0x3FF80000}},
        {"push.l -2", {0xC0030000, 0xFFFFFFFE, 0xFFFFFFFF}},
        {"push.e 7", {0xC00F0007}},
        {"popz.v", {0x9E050000}},
        {"dup.v 1", {0x86050001}},
        {"ret.v", {0x9C050000}},
        {"exit.i", {0x9D020000}},
        {"conv.i.v", {0x07520000}},
        {"popenv break", {0xBBF00000}},
        {"call.i show_debug_message 3", {0xD9020003, 0}},
        {"call.i #499999 1", {0xD9020001, 499999}},
        {"callv.v 2", {0x99050002}},
        {"push.v self.x", {0xC005FFFF, 0xA0000000}},
        {"push.v global.x[]", {0xC005FFFB, 0x20000000}},
        {"push.v local.x[chain]", {0xC005FFF9, 0x30000000}},
        {"push.v 3.x[chain-last]", {0xC0050003, 0xB0000000}},
        {"push.v +2.x", {0xC0050002, 0xE0000000}},
        {"push.v popped.x", {0xC0050000, 0x80000000}},
        {"push.v argscope.#258", {0xC005FFF3, 0xA0000102}},
        {"push.l.v x", {0xC105FFF9, 0xA0000000}},
        {"push.g.v x", {0xC205FFF9, 0xA0000000}},
        {"push.b.v x", {0xC305FFF9, 0xA0000000}},
        {"pushv.v stacktop", {0x8005FFF7}},
        {"pop.v.i self.x", {0x4525FFFF, 0xA0000000}},
        {"pop.i.v other.x[]", {0x4552FFFE, 0x20000000}},
        {"pop.v.~ scope.x", {0x4585FFF5, 0xA0000000}},
        {"pop.v.u enclosing.x", {0x4595FFF4, 0xA0000000}},
        {"popv.v.v element", {0x0555FFF6}},
        {"pop.e.v 0x0104", {0x455F0104}},
        {"push.s \"a; \\\"b\\\"\"", {0xC0060000, 0}},
        {"push.s #0", {0xC0060000, 0}},
        {"dup.i swap 1 2", {0x86029001}},
        {"add.d.d 1", {0x0C000100}},
        {"set.i.i lt", {0x15220100}},
        {"set.v.v sne", {0x15550F00}},
        {"set.v.s 12", {0x15650C00}},
        {"chkindex", {0xFF0FFFFF}},
        {"pushaf.e", {0xFF0FFFFE}},
        {"isnullish", {0xFF0FFFF6}},
        {"break 0", {0xFF0F0000}},
        {"pop.e.i 1", {0x452F0001}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<AssembledEntry> entries;
        std::string error;
        ASSERT_TRUE(
            Assembler_Assemble(std::string(".code e\n") + c.line + " ; a comment\n", "t.code", &entries, &error))
            << error;
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(Words(entries[0].code), c.words);
    }
}

// Branches count 4-byte units from the branching instruction, back and forth; each entry has its
// own labels, its calls are listed for the FUNC chains, and its header fields are kept.
TEST(Assembler, LabelsCallsAndEntryFieldsAreResolvedPerEntry)
{
    std::vector<AssembledEntry> entries;
    std::string error;
    ASSERT_TRUE(Assembler_Assemble(".code first locals=3 args=2 flags=1\n"
                                   "top:\n"
                                   "    push.i 3\n"
                                   "    pushenv @done\n"
                                   "body:\n"
                                   "    call.i @@This@@ 0\n"
                                   "    popz.v\n"
                                   "done:\n"
                                   "    popenv @body\n"
                                   "    bf @top\n"
                                   ".line 4\n"
                                   ".code second\n"
                                   "top:\n"
                                   "    call.i game_end 0\n",
                                   "t.code", &entries, &error))
        << error;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(Words(entries[0].code),
              (std::vector<uint32_t>{0x84020003, 0xBA000004, 0xD9020000, 0, 0x9E050000, 0xBB7FFFFD, 0xB87FFFFA}));
    EXPECT_EQ(entries[0].locals, 3);
    EXPECT_EQ(entries[0].arguments, 2 | 1 << 13);
    ASSERT_EQ(entries[0].calls.size(), 1u);
    EXPECT_EQ(entries[0].calls[0].name, "@@This@@");
    EXPECT_EQ(entries[0].calls[0].position, 12u);
    ASSERT_EQ(entries[1].calls.size(), 1u);
    EXPECT_EQ(entries[1].calls[0].position, 4u);
}

// push.i @label gives the label's byte position in its entry, before or after the push, as a
// 4-byte constant (the try hook's catch and finally positions).
TEST(Assembler, APushOfALabelIsItsPosition)
{
    std::vector<AssembledEntry> entries;
    std::string error;
    ASSERT_TRUE(Assembler_Assemble(".code e\n"
                                   "top:\n"
                                   "    push.i @after\n"
                                   "    push.i @top\n"
                                   "after:\n"
                                   "    exit.i\n",
                                   "t.code", &entries, &error))
        << error;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(Words(entries[0].code), (std::vector<uint32_t>{0xC0020000, 16, 0xC0020000, 0, 0x9D020000}));
    entries.clear();
    EXPECT_FALSE(Assembler_Assemble(".code e\n    push.i @nowhere\n", "t.code", &entries, &error));
    EXPECT_NE(error.find("no label \"nowhere\""), std::string::npos) << error;
}

// push.i of a function's name is its id as a 4-byte constant, bound through FUNC as a call's
// operand is (a script's id for the method built-in or callv); a spelling that is neither a
// number nor a name is refused.
TEST(Assembler, APushOfAFunctionsNameIsBoundAsACallIs)
{
    std::vector<AssembledEntry> entries;
    std::string error;
    ASSERT_TRUE(Assembler_Assemble(".code e\n"
                                   "    push.i twl_Script_scaled\n"
                                   "    push.i @@This@@\n"
                                   "    push.i 7\n"
                                   "    exit.i\n",
                                   "t.code", &entries, &error))
        << error;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(Words(entries[0].code),
              (std::vector<uint32_t>{0xC0020000, 0, 0xC0020000, 0, 0x84020007, 0x9D020000}));
    ASSERT_EQ(entries[0].calls.size(), 2u);
    EXPECT_EQ(entries[0].calls[0].name, "twl_Script_scaled");
    EXPECT_EQ(entries[0].calls[0].position, 4u);
    EXPECT_EQ(entries[0].calls[1].name, "@@This@@");
    EXPECT_EQ(entries[0].calls[1].position, 12u);
    for (const char* bad : {"3x", "a-b", "-"}) {
        SCOPED_TRACE(bad);
        entries.clear();
        EXPECT_FALSE(Assembler_Assemble(std::string(".code e\n    push.i ") + bad + "\n", "t.code", &entries, &error));
        EXPECT_NE(error.find("is not a 32-bit integer"), std::string::npos) << error;
        EXPECT_TRUE(entries.empty());
    }
}

// The places that name a variable (its instruction word), a string (its operand word) or a
// function (its operand word), and the lines, by byte position in the entry's code.
TEST(Assembler, NamedPlacesAndLinesAreListedByPosition)
{
    std::vector<AssembledEntry> entries;
    std::string error;
    ASSERT_TRUE(Assembler_Assemble(".code e\n"
                                   ".line 3\n"
                                   "    push.s \"hi\"\n"
                                   "    push.v self.x\n"
                                   ".line 4\n"
                                   "    pop.v.v local.#7\n"
                                   "    push.s \"hi\"\n"
                                   "    call.i game_end 0\n",
                                   "t.code", &entries, &error))
        << error;
    ASSERT_EQ(entries.size(), 1u);
    const AssembledEntry& e = entries[0];
    ASSERT_EQ(e.strings.size(), 2u);
    EXPECT_EQ(e.strings[0].name, "hi");
    EXPECT_EQ(e.strings[0].position, 4u);
    EXPECT_EQ(e.strings[1].position, 28u);
    ASSERT_EQ(e.variables.size(), 1u) << "a raw id is bound by nobody";
    EXPECT_EQ(e.variables[0].name, "x");
    EXPECT_EQ(e.variables[0].position, 8u);
    EXPECT_EQ(Words(e.code)[5], 0xA0000007u);
    ASSERT_EQ(e.calls.size(), 1u);
    EXPECT_EQ(e.calls[0].position, 36u);
    ASSERT_EQ(e.lines.size(), 2u);
    EXPECT_EQ(e.lines[0].position, 0u);
    EXPECT_EQ(e.lines[0].line, 3);
    EXPECT_EQ(e.lines[1].position, 16u);
    EXPECT_EQ(e.lines[1].line, 4);
}

TEST(Assembler, AMalformedListingNamesItsLineAndGivesNothing)
{
    struct Case {
        const char* listing;
        const char* error;
    };
    const Case cases[] = {
        {"push.i 1\n", "t.code:1: an instruction before the first .code"},
        {".code e\n    jump @x\n", "t.code:2: unknown instruction \"jump\""},
        {".code e\n    b @nowhere\n", "t.code:2: no label \"nowhere\" in the entry e"},
        {".code e\na:\na:\n    exit.i\n", "t.code:3: the label a is defined twice"},
        {".code e\n    push.s hello\n", "t.code:2: push.s takes a \"text\" or #entry"},
        {".code e\n    push.s \"open\n", "t.code:2: a text without its closing quote"},
        {".code e\n    push.v x\n", "t.code:2: \"x\" is not target.name"},
        {".code e\n    push.v who.x\n", "t.code:2: \"who\" is no instance target"},
        {".code e\n    push.v self.x[1]\n", "t.code:2: \"[1]\" is none of [], [chain] and [chain-last]"},
        {".code e\n    set.i.i about\n", "t.code:2: the comparison \"about\" is not a number from 0 to 15"},
        {".code e\n    chkindex 3\n", "t.code:2: chkindex takes no operand"},
        {".code e\n    push.i 3x\n", "t.code:2: \"3x\" is not a 32-bit integer"},
        {".code e\n    popz.q\n", "t.code:2: \"q\" is no data type"},
        {".code e\n    call.i f\n", "t.code:2: call.i takes 1 data type(s) and 2 operand(s)"},
        {".code e args=9000\n", "t.code:1: \"args=9000\" is not locals=N, args=N or flags=N in range"},
        {".code e\n.code f\n    exit.i\n", "t.code:2: the entry e has no instructions"},
        {".code e\n    exit.i\n.code e\n    exit.i\n", "t.code:3: the entry e is defined twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listing);
        std::vector<AssembledEntry> entries;
        std::string error;
        EXPECT_FALSE(Assembler_Assemble(c.listing, "t.code", &entries, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(entries.empty());
    }
}

} // namespace
