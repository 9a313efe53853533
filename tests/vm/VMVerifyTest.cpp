// The verifier of loaded bytecode: each fault it must refuse, and code it must pass.

#include <gtest/gtest.h>

#include <string>

#include "VMTestWords.h"
#include "vm/VMHandlers.h"
#include "vm/VMVerify.h"

namespace {

using vmtest::BranchWord;
using vmtest::Code;
using vmtest::Word;

// Gives a small made-up world of strings, functions and variables for the verifier to look ids up
// in, so that a row's verdict rests on its own words and not on what a loaded game holds. The set
// is returned by value and both tests ask for a new one in each turn of their loops, so a row that
// changes a member leaves the next row's tables as they are here. Changing an id here can turn
// rows far below from passing to refused.
VMVerifyTables Tables()
{
    VMVerifyTables tables;
    // Valid string indices are 0 to 2: the row that pushes string 2 passes, and the one that
    // pushes 3 is refused as beyond the table.
    tables.stringCount = 3;
    // 7 and 500000 are called by passing rows, while 8 must stay absent for the row that names no
    // function. 499999 is absent too, yet its row expects the fault about the missing index, so
    // that fault has to be reported in place of the unknown id.
    tables.functionExists = [](int32_t id) { return id == 7 || id == 100001 || id == 500000; };
    // 100002 is the id inside kSelfX, which many rows rely on, and 100003 must stay unknown
    // because a row expects its refusal.
    tables.variableExists = [](int32_t id) { return id == 10 || id == 100002; };
    tables.instructionBuilt = [](uint32_t) { return true; };
    // With -1 none of the ids the rows call is the try hook, so a call of 7 is a plain call that
    // may come without arguments. The loop below sets 7 for the try block rows alone.
    tables.tryHook = -1;
    return tables;
}

// The operand word of a variable reference to 100002. The immediate-target flag says that the
// instance stands in the instruction word, which is why the rows pair it with an immediate of -1.
// Without the flag, as in the rows that use an immediate of 0, the instance is an integer taken
// from the stack.
constexpr uint32_t kSelfX = VM_VARREF_NO_INDEX | VM_VARREF_IMMEDIATE_TARGET | 100002;

// push.i -1; conv.i.v; push.i catchAt; conv.i.v; call.i 7 2; popz.v; exit: 32 bytes.
Code TryBlock(int32_t catchAt)
{
    // The instructions start at 0, 4, 8, 12, 16, 24 and 28, and the word at 20 is the call's
    // operand, so 20 is a position inside the code that is no instruction. Position 32 is one only
    // when the caller appends more words. Both integers are converted because a call takes its
    // arguments as values, not ints. The closing exit keeps the normal path from running on into
    // the catch, so what is appended there is reached through catchAt.
    return Code()
        .Add(Word(0x84, VM_TYPE_INT, 0, -1))
        .Add(Word(0x07, VM_TYPE_INT, VM_TYPE_VARIABLE))
        .Add(Word(0x84, VM_TYPE_INT, 0, catchAt))
        .Add(Word(0x07, VM_TYPE_INT, VM_TYPE_VARIABLE))
        .Add(Word(0xD9, VM_TYPE_INT, 0, 2))
        .Add(7)
        .Add(Word(0x9E, VM_TYPE_VARIABLE))
        .Add(Word(0x9D));
}

// One row of the table: a piece of code, where to start in it and the verdict expected.
struct Case {
    // More than a label: the loop compares it, by prefix or as a whole, to choose which tables or
    // bytes to change. Renaming a row can therefore change what it tests.
    const char* name;
    Code code;
    // Any part of the expected message will do, since the loop searches for it inside the error; a
    // row gives as much as it takes to tell its fault from others.
    const char* fault; // null: passes
    // Byte offsets where execution may begin. One row gives 4, which is the operand of the push at
    // 0, to have the entry itself refused.
    std::vector<uint32_t> entries = {0};
};

// The rows hold the verifier to tracking the type of each stack item, not just a byte count. Four
// pushed ints fill 16 bytes, as much as one value, yet popz.v after them must be refused at 16
// because type 2 lies where type 5 is wanted.
TEST(VMVerify, RefusesEachFaultAndPassesWellFormedCode)
{
    // Branch distances count words from the branch itself. A distance of 2 at offset 0 lands on 8:
    // in one row that is the operand of the push at 4, in another it is past the end of 4 bytes of
    // code. A distance of 1 in those same 4 bytes lands on 4, exactly the end, which passes. Where
    // paths meet, both the number of items and their types must agree: the double and long rows
    // arrive at 40 with one item each and are still refused.
    Case cases[] = {
        {"push.i, popz.i", Code().Add(Word(0x84, VM_TYPE_INT, 0, 5)).Add(Word(0x9E, VM_TYPE_INT)), nullptr},
        {"a word cut short", Code().Add(Word(0x84, VM_TYPE_INT)), "the code's length is no multiple of 4"},
        {"an operand past the end", Code().Add(Word(0xC0, VM_TYPE_DOUBLE)).Add(0), "at 0: the operand runs past"},
        {"an unknown opcode", Code().Add(Word(0x04)), "at 0: unknown opcode 0x04"},
        {"a handler that is not built", Code().Add(Word(0x84, VM_TYPE_INT)), "at 0: \"push.i\" cannot run here"},
        {"push.i of a double", Code().Add(Word(0x84, VM_TYPE_DOUBLE)), "does not take the data types 0 and 0"},
        {"pop.d.v", Code().Add(Word(0x45, VM_TYPE_DOUBLE, VM_TYPE_VARIABLE, -1)).Add(kSelfX), "data types 0 and 5"},
        {"a debugger string", Code().Add(Word(0xC0, VM_TYPE_DEBUG_STRING)).Add(0), "a debugger string"},
        {"the debugger's last string",
         Code().Add(Word(0xC0, VM_TYPE_DEBUG_STRING)).Add(1).Add(Word(0x9E, VM_TYPE_STRING)), nullptr},
        {"the debugger's string beyond its table", Code().Add(Word(0xC0, VM_TYPE_DEBUG_STRING)).Add(2),
         "debugger string 2 is beyond the debugger's 2"},
        {"the debugger's string outside a push", Code().Add(Word(0x9E, VM_TYPE_DEBUG_STRING)),
         "a debugger string outside a push of one"},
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
         "at 0: \"popz\" takes an item from an empty stack"},
        {"four ints taken as a value",
         Code()
             .Add(Word(0x84, VM_TYPE_INT, 0, 6))
             .Add(Word(0x84, VM_TYPE_INT))
             .Add(Word(0x84, VM_TYPE_INT))
             .Add(Word(0x84, VM_TYPE_INT))
             .Add(Word(0x9E, VM_TYPE_VARIABLE)),
         "at 16: \"popz\" takes an item of type 5 where one of type 2 lies"},
        {"bf without a condition", Code().Add(BranchWord(0xB8, 1)), "\"bf\" takes an item from an empty stack"},
        {"bf of a bool", Code().Add(Word(0xC0, VM_TYPE_BOOL)).Add(1).Add(BranchWord(0xB8, 1)), nullptr},
        {"a call short of its arguments", Code().Add(Word(0x84, VM_TYPE_INT)).Add(Word(0xD9, VM_TYPE_INT, 0, 1)).Add(7),
         "\"call\" takes an item of type 5 where one of type 2 lies"},
        {"pop.v.i self.x without a value", Code().Add(Word(0x45, VM_TYPE_VARIABLE, VM_TYPE_INT, -1)).Add(kSelfX),
         "\"pop\" takes an item from an empty stack"},
        {"pop.v.i self.x",
         Code().Add(Word(0x84, VM_TYPE_INT)).Add(Word(0x45, VM_TYPE_VARIABLE, VM_TYPE_INT, -1)).Add(kSelfX), nullptr},
        {"pop.v.v of other.x, the target pushed",
         Code()
             .Add(Word(0x80, VM_TYPE_VARIABLE, 0, -9))
             .Add(Word(0x84, VM_TYPE_INT, 0, -2))
             .Add(Word(0x45, VM_TYPE_VARIABLE, VM_TYPE_VARIABLE, 0))
             .Add(VM_VARREF_NO_INDEX | 100002),
         "\"pushv\" takes an item from an empty stack"},
        {"push.v of a computed instance",
         Code()
             .Add(Word(0x84, VM_TYPE_INT, 0, 3))
             .Add(Word(0x84, VM_TYPE_INT, 0, 4))
             .Add(Word(0x9E, VM_TYPE_INT))
             .Add(BranchWord(0xB6, 1))
             .Add(Word(0xC0, VM_TYPE_VARIABLE, 0, 0))
             .Add(VM_VARREF_NO_INDEX | 100002),
         nullptr},
        {"push.v of an instance from two paths",
         Code()
             .Add(Word(0xC0, VM_TYPE_BOOL))
             .Add(1)
             .Add(BranchWord(0xB7, 3))
             .Add(Word(0x84, VM_TYPE_INT, 0, -1))
             .Add(BranchWord(0xB6, 2))
             .Add(Word(0x84, VM_TYPE_INT, 0, -2))
             .Add(Word(0xC0, VM_TYPE_VARIABLE, 0, 0))
             .Add(VM_VARREF_NO_INDEX | 100002),
         "\"push\" takes its instance from a computed integer"},
        {"ret.v of nothing", Code().Add(Word(0x9C, VM_TYPE_VARIABLE)), "\"ret\" takes an item from an empty stack"},
        {"ret.i", Code().Add(Word(0x84, VM_TYPE_INT)).Add(Word(0x9C, VM_TYPE_INT)),
         "\"ret\" returns an item that is no value"},
        {"ret.e", Code().Add(Word(0x9C, VM_TYPE_EMPTY)), nullptr},
        {"ending with an int on top", Code().Add(Word(0x84, VM_TYPE_INT)),
         "at 4: the code ends with an item that is no value"},
        {"ending with a value on top", Code().Add(Word(0xC0, VM_TYPE_VARIABLE, 0, -1)).Add(kSelfX), nullptr},
        {"dup.i of two ints above one", Code().Add(Word(0x84, VM_TYPE_INT)).Add(Word(0x86, VM_TYPE_INT, 0, 1)),
         "\"dup\" reaches below its frame"},
        {"dup.i swapping 1 above 2",
         Code()
             .Add(Word(0x84, VM_TYPE_INT))
             .Add(Word(0x84, VM_TYPE_INT))
             .Add(Word(0xC0, VM_TYPE_VARIABLE, 0, -1))
             .Add(kSelfX)
             .Add(Word(0x86, VM_TYPE_INT, 0, 0x8000 | 2 << 11 | 1)),
         "\"dup\" copies items of another type"},
        {"pop.e.i swapping two ints",
         Code()
             .Add(Word(0x84, VM_TYPE_INT))
             .Add(Word(0x84, VM_TYPE_INT))
             .Add(Word(0x45, VM_TYPE_EMPTY, VM_TYPE_INT, 1))
             .Add(Word(0x9E, VM_TYPE_INT))
             .Add(Word(0x9E, VM_TYPE_INT)),
         nullptr},
        {"pop.e.i swapping one int", Code().Add(Word(0x84, VM_TYPE_INT)).Add(Word(0x45, VM_TYPE_EMPTY, VM_TYPE_INT, 1)),
         "shuffles by a count it cannot keep whole"},
        {"pop.e.v moving a value past an int",
         Code()
             .Add(Word(0x84, VM_TYPE_INT))
             .Add(Word(0xC0, VM_TYPE_VARIABLE, 0, -1))
             .Add(kSelfX)
             .Add(Word(0x45, VM_TYPE_EMPTY, VM_TYPE_VARIABLE, 4)),
         "shuffles items of another type"},
        {"a loop that grows the stack", Code().Add(Word(0x84, VM_TYPE_INT)).Add(BranchWord(0xB6, -1)),
         "paths meet with stacks of 0 and 1 items"},
        {"paths that meet with other types",
         Code()
             .Add(Word(0xC0, VM_TYPE_BOOL))
             .Add(1)
             .Add(BranchWord(0xB7, 5))
             .Add(Word(0xC0, VM_TYPE_DOUBLE))
             .AddReal(1)
             .Add(BranchWord(0xB6, 4))
             .Add(Word(0xC0, VM_TYPE_LONG))
             .Add64(1)
             .Add(Word(0x9D)),
         "paths meet with items of types"},
        {"with over self", // push.i -1; pushenv @end; body: push.i 1; popz.i; end: popenv @body
         Code()
             .Add(Word(0x84, VM_TYPE_INT, 0, -1))
             .Add(BranchWord(0xBA, 3))
             .Add(Word(0x84, VM_TYPE_INT, 0, 1))
             .Add(Word(0x9E, VM_TYPE_INT))
             .Add(BranchWord(0xBB, -2)),
         nullptr},
        {"with over an instance id of 4 bytes", // push.i 100003; pushenv @end; end: popenv @body
         Code().Add(Word(0xC0, VM_TYPE_INT)).Add(100003).Add(BranchWord(0xBA, 1)).Add(BranchWord(0xBB, 0)), nullptr},
        {"with broken out of", // push.i -3; pushenv @end; popenv 0xF0; b @after; end: popenv @body
         Code()
             .Add(Word(0x84, VM_TYPE_INT, 0, -3))
             .Add(BranchWord(0xBA, 3))
             .Add(Word(0xBB, VM_TYPE_DOUBLE, VM_TYPE_EMPTY))
             .Add(BranchWord(0xB6, 2))
             .Add(BranchWord(0xBB, -2)),
         nullptr},
        {"popenv without a with", Code().Add(BranchWord(0xBB, 0)), "\"popenv\" finds no with-block's frame"},
        {"popz of a with's frame",
         Code()
             .Add(Word(0x84, VM_TYPE_INT, 0, -1))
             .Add(BranchWord(0xBA, 2))
             .Add(Word(0x9E, VM_TYPE_INT))
             .Add(BranchWord(0xBB, -1)),
         "\"popz\" takes an item of type 2 where one of type 16 lies"},
        {"chkindex without an index", Code().Add(Word(0xFF, VM_TYPE_EMPTY, 0, 0xFFFF)),
         "\"chkindex\" takes an item from an empty stack"},
        {"a breakpoint word", Code().Add(Word(0xFF, VM_TYPE_EMPTY, 0, 0)), "\"break\" stops for a debugger"},
        {"pushv.d, a constant without its operand", Code().Add(Word(0x80, VM_TYPE_DOUBLE)).Add(Word(0x9D)),
         "\"pushv\" does not take the data types 0 and 0"},
        {"pushv.i, a constant without its operand", Code().Add(Word(0x80, VM_TYPE_INT)).Add(Word(0x9D)),
         "does not take the data types 2 and 0"},
        // try_hook(catch, -1) as function 7, then exit; the catch at 32 finds the thrown value on top.
        {"a try block's catch, followed with the thrown value",
         TryBlock(32).Add(Word(0x9E, VM_TYPE_VARIABLE)).Add(Word(0x9D)), nullptr},
        {"a try block's catch that takes an int", TryBlock(32).Add(Word(0x9E, VM_TYPE_INT)).Add(Word(0x9D)),
         "at 32: \"popz\" takes an item of type 2 where one of type 5 lies"},
        {"a try block's position inside an operand", TryBlock(20).Add(Word(0x9D)),
         "the try block's position 20 is no instruction"},
        {"a try block's position at the end", TryBlock(32), "the try block's position 32 is no instruction"},
        {"a try block's computed position",
         Code()
             .Add(Word(0x84, VM_TYPE_INT, 0, -1))
             .Add(Word(0x07, VM_TYPE_INT, VM_TYPE_VARIABLE))
             .Add(Word(0xC0, VM_TYPE_VARIABLE, 0, -1))
             .Add(kSelfX)
             .Add(Word(0xD9, VM_TYPE_INT, 0, 2))
             .Add(7),
         "takes a try block's position from a computed value"},
    };
    // The expectations inside do not end the test, so one failing row still lets the later ones
    // run.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        VMVerifyTables tables = Tables();
        // rfind with position 0 can match at the start alone, so this is a prefix test. With 7 as
        // the hook, the verifier reads the catch position from the call's arguments and follows
        // the code there with a thrown value on the stack.
        if (std::string(c.name).rfind("a try block", 0) == 0) tables.tryHook = 7;
        // A count of 2 makes debugger strings 0 and 1 valid and 2 refused. The row named "a
        // debugger string" does not match this prefix and keeps the default count, under which
        // even string 0 is refused.
        if (std::string(c.name).rfind("the debugger's", 0) == 0) tables.debugStringCount = 2;
        // The gate turns down the push-immediate handler, so a known opcode with valid types is
        // refused just because it cannot run.
        if (std::string(c.name) == "a handler that is not built")
            tables.instructionBuilt = [](uint32_t word) { return VM_HandlerIndexOf(word) != VM_OP_PUSH_IMMEDIATE; };
        // A copy in bytes, because Code is built from whole words and the next line has to cut
        // within one.
        std::vector<uint8_t> bytes(c.code.Bytes(), c.code.Bytes() + c.code.Length());
        if (std::string(c.name) == "a word cut short") bytes.resize(2);
        std::string error;
        // The message goes to a string made anew for this row, so text left from an earlier
        // refusal cannot satisfy the search below.
        const bool passed = VM_Verify(bytes.data(), uint32_t(bytes.size()), c.entries, tables, &error);
        if (c.fault == nullptr) {
            EXPECT_TRUE(passed) << error;
        } else {
            EXPECT_FALSE(passed);
            // A refusal alone is not enough: code turned down for another reason than the row's
            // fault fails here and prints the message it got.
            EXPECT_NE(error.find(c.fault), std::string::npos) << error;
        }
    }
}

} // namespace

namespace {

// With no gate given every instruction may run; the extended ones find their items.
TEST(VMVerify, TheExtendedInstructionsPassWithTheirItems)
{
    // The extended instructions share opcode 0xFF and the empty type; the immediate tells them
    // apart.
    const auto ext = [](uint32_t immediate) { return Word(0xFF, VM_TYPE_EMPTY, 0, int32_t(immediate)); };
    // Half an instruction: each use must be followed by kSelfX, or the next word would be read as
    // its operand. Together they leave one value on the stack.
    const uint32_t pushSelfX = Word(0xC0, VM_TYPE_VARIABLE, 0, -1);
    // Hides the outer Case inside this test. It has no entries, as each row starts at 0.
    struct Case {
        const char* name;
        Code code;
        // The rows show the stack order popaf needs: the value lowest, then the container, then
        // the index on top. With the container and index alone, the stack runs out when it comes
        // to the value, which is the refusal the last row expects.
        const char* fault;
    } cases[] = {
        {"savearef, restorearef, setstatic", Code().Add(ext(0xFFF8)).Add(ext(0xFFF7)).Add(ext(0xFFF9)), nullptr},
        {"isstaticok gives an int", Code().Add(ext(0xFFFA)).Add(BranchWord(0xB8, 1)), nullptr},
        {"setowner takes an int", Code().Add(Word(0x84, VM_TYPE_INT)).Add(ext(0xFFFB)), nullptr},
        {"pushac then popaf",
         Code()
             .Add(pushSelfX)
             .Add(kSelfX) // the value stored
             .Add(pushSelfX)
             .Add(kSelfX) // the container
             .Add(Word(0x84, VM_TYPE_INT, 0, 1))
             .Add(ext(0xFFFC))
             .Add(Word(0x84, VM_TYPE_INT, 0, 2))
             .Add(ext(0xFFFD)),
         nullptr},
        {"pushaf gives a value",
         Code()
             .Add(pushSelfX)
             .Add(kSelfX)
             .Add(Word(0x84, VM_TYPE_INT))
             .Add(ext(0xFFFE))
             .Add(Word(0x9E, VM_TYPE_VARIABLE)),
         nullptr},
        {"popaf without its value", Code().Add(pushSelfX).Add(kSelfX).Add(Word(0x84, VM_TYPE_INT)).Add(ext(0xFFFD)),
         "\"popaf\" takes an item from an empty stack"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        VMVerifyTables tables = Tables();
        // Tables() supplies a gate that accepts everything, so it has to be cleared here for the
        // verifier to meet a missing one.
        tables.instructionBuilt = nullptr;
        std::string error;
        // The words are passed without a copy, since no row here shortens its code.
        const bool passed = VM_Verify(c.code.Bytes(), uint32_t(c.code.Length()), {0}, tables, &error);
        if (c.fault == nullptr) {
            EXPECT_TRUE(passed) << error;
        } else {
            EXPECT_FALSE(passed);
            EXPECT_NE(error.find(c.fault), std::string::npos) << error;
        }
    }
}

} // namespace
