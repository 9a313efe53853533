// The verifier of loaded bytecode: each fault it must refuse, and code it must pass.

#include <gtest/gtest.h>

#include <string>

#include "VMTestWords.h"
#include "vm/VMVerify.h"

namespace {

using vmtest::BranchWord;
using vmtest::Code;
using vmtest::Word;

VMVerifyTables Tables()
{
    VMVerifyTables tables;
    tables.stringCount = 3;
    tables.functionExists = [](int32_t id) { return id == 7 || id == 100001 || id == 500000; };
    tables.variableExists = [](int32_t id) { return id == 10 || id == 100002; };
    tables.handlerBuilt = [](uint32_t) { return true; };
    return tables;
}

constexpr uint32_t kSelfX = VM_VARREF_NO_INDEX | VM_VARREF_IMMEDIATE_TARGET | 100002;

struct Case {
    const char* name;
    Code code;
    const char* fault; // null: passes
    std::vector<uint32_t> entries = {0};
};

TEST(VMVerify, RefusesEachFaultAndPassesWellFormedCode)
{
    Case cases[] = {
        {"push.i, popz.i", Code().Add(Word(0x84, VM_TYPE_INT, 0, 5)).Add(Word(0x9E, VM_TYPE_INT)), nullptr},
        {"a word cut short", Code().Add(Word(0x84, VM_TYPE_INT)), "the code's length is no multiple of 4"},
        {"an operand past the end", Code().Add(Word(0xC0, VM_TYPE_DOUBLE)).Add(0), "at 0: the operand runs past"},
        {"an unknown opcode", Code().Add(Word(0x04)), "at 0: unknown opcode 0x04"},
        {"a handler that is not built", Code().Add(Word(0x84, VM_TYPE_INT)), "at 0: \"push.i\" cannot run here"},
        {"push.i of a double", Code().Add(Word(0x84, VM_TYPE_DOUBLE)), "does not take the data types 0 and 0"},
        {"pop.d.v", Code().Add(Word(0x45, VM_TYPE_DOUBLE, VM_TYPE_VARIABLE, -1)).Add(kSelfX), "data types 0 and 5"},
        {"a debugger string", Code().Add(Word(0xC0, VM_TYPE_DEBUG_STRING)).Add(0), "a debugger string"},
        {"a string beyond the table", Code().Add(Word(0xC0, VM_TYPE_STRING)).Add(3), "string 3 is beyond"},
        {"the last string", Code().Add(Word(0xC0, VM_TYPE_STRING)).Add(2).Add(Word(0x9E, VM_TYPE_STRING)), nullptr},
        {"a call of no function", Code().Add(Word(0xD9, VM_TYPE_INT)).Add(8), "function id 8 names no function"},
        {"a call of a built-in", Code().Add(Word(0xD9, VM_TYPE_INT)).Add(7).Add(Word(0x9E, VM_TYPE_VARIABLE)), nullptr},
        {"a call of an extension", Code().Add(Word(0xD9, VM_TYPE_INT)).Add(500000), nullptr},
        {"a call by index without its index", Code().Add(Word(0xD9, VM_TYPE_INT)).Add(499999), "without the index"},
        {"a call of -1 arguments", Code().Add(Word(0xD9, VM_TYPE_INT, 0, -1)).Add(7), "a call of -1 arguments"},
        {"a variable id beyond the count",
         Code().Add(Word(0xC0, VM_TYPE_VARIABLE, 0, -1)).Add(VM_VARREF_NO_INDEX | VM_VARREF_IMMEDIATE_TARGET | 100003),
         "variable id 100003 names no variable"},
        {"push.v self.x, popz.v", Code().Add(Word(0xC0, VM_TYPE_VARIABLE, 0, -1)).Add(kSelfX).Add(Word(0x9E, 5)),
         nullptr},
        {"a branch into an operand", Code().Add(BranchWord(0xB6, 2)).Add(Word(0xC0, VM_TYPE_INT)).Add(1),
         "the branch to 8 lands on no instruction"},
        {"a branch before the code", Code().Add(BranchWord(0xB6, -1)), "the branch to -4 lands"},
        {"a branch to the end", Code().Add(BranchWord(0xB6, 1)), nullptr},
        {"a branch past the end", Code().Add(BranchWord(0xB6, 2)), "the branch to 8 lands"},
        {"a pushenv into an operand",
         Code().Add(Word(0x84, VM_TYPE_INT, 0, -1)).Add(BranchWord(0xBA, 2)).Add(Word(0xC0, VM_TYPE_INT)).Add(1),
         "at 4: the branch to 12 lands"},
        {"an entry inside an operand", Code().Add(Word(0xC0, VM_TYPE_INT)).Add(1), "at 4: the entry lands", {4}},
        {"popz on an empty stack", Code().Add(Word(0x9E, VM_TYPE_INT)),
         "at 0: \"popz\" takes 4 bytes from a stack of 0"},
        {"popz.v of an int", Code().Add(Word(0x84, VM_TYPE_INT, 0, 1)).Add(Word(0x9E, VM_TYPE_VARIABLE)),
         "takes 16 bytes from a stack of 4"},
        {"bf without a condition", Code().Add(BranchWord(0xB8, 1)), "\"bf\" takes 4 bytes from a stack of 0"},
        {"a call short of its arguments", Code().Add(Word(0x84, VM_TYPE_INT)).Add(Word(0xD9, VM_TYPE_INT, 0, 1)).Add(7),
         "\"call\" takes 16 bytes from a stack of 4"},
        {"pop.v.i self.x without a value", Code().Add(Word(0x45, VM_TYPE_VARIABLE, VM_TYPE_INT, -1)).Add(kSelfX),
         "\"pop\" takes 4 bytes from a stack of 0"},
        {"pop.v.i self.x",
         Code().Add(Word(0x84, VM_TYPE_INT)).Add(Word(0x45, VM_TYPE_VARIABLE, VM_TYPE_INT, -1)).Add(kSelfX), nullptr},
        {"ret.v of nothing", Code().Add(Word(0x9C, VM_TYPE_VARIABLE)), "\"ret\" takes 16 bytes"},
        {"dup.i of two ints above one", Code().Add(Word(0x84, VM_TYPE_INT)).Add(Word(0x86, VM_TYPE_INT, 0, 1)),
         "\"dup\" takes 8 bytes from a stack of 4"},
        {"pop.e.i swapping two ints",
         Code()
             .Add(Word(0x84, VM_TYPE_INT))
             .Add(Word(0x84, VM_TYPE_INT))
             .Add(Word(0x45, VM_TYPE_EMPTY, VM_TYPE_INT, 1)),
         nullptr},
        {"pop.e.i swapping one int", Code().Add(Word(0x84, VM_TYPE_INT)).Add(Word(0x45, VM_TYPE_EMPTY, VM_TYPE_INT, 1)),
         "takes 8 bytes from a stack of 4"},
        {"pop.e raising past the frame",
         Code().Add(Word(0x84, VM_TYPE_INT)).Add(Word(0x45, VM_TYPE_EMPTY, VM_TYPE_INT, 0x200)),
         "raises the stack above its frame"},
        // A loop that pushes one item each time round: its depth at the join is set at run time.
        {"a loop that grows the stack", Code().Add(Word(0x84, VM_TYPE_INT)).Add(BranchWord(0xB6, -1)), nullptr},
        {"chkindex without an index", Code().Add(Word(0xFF, VM_TYPE_EMPTY, 0, 0xFFFF)), "\"chkindex\" takes 4 bytes"},
        {"a breakpoint word", Code().Add(Word(0xFF, VM_TYPE_EMPTY, 0, 0)), nullptr},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        VMVerifyTables tables = Tables();
        if (std::string(c.name) == "a handler that is not built")
            tables.handlerBuilt = [](uint32_t index) { return index != VM_OP_PUSH_IMMEDIATE; };
        std::vector<uint8_t> bytes(c.code.Bytes(), c.code.Bytes() + c.code.Length());
        if (std::string(c.name) == "a word cut short") bytes.resize(2);
        std::string error;
        const bool passed = VM_Verify(bytes.data(), uint32_t(bytes.size()), c.entries, tables, &error);
        if (c.fault == nullptr) {
            EXPECT_TRUE(passed) << error;
        } else {
            EXPECT_FALSE(passed);
            EXPECT_NE(error.find(c.fault), std::string::npos) << error;
        }
    }
}

} // namespace
