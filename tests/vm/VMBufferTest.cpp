// Code buffers: the tables their preparation builds, the fast paths it picks, the registry that
// shares tables between buffers over the same code, and the listing's names and sizes.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "VMTestWords.h"
#include "vm/VMBuffer.h"
#include "vm/VMHandlers.h"

namespace {

using vmtest::Code;
using vmtest::Word;

// Preparation builds two tables: m_offsets, indexed by 4-byte word position, gives an
// instruction's number, and m_handlers, indexed by that number, gives the function that runs it.
TEST(VMBuffer, TablesIndexInstructionsAndMarkOperandPositions)
{
    Code code;
    code.Add(Word(0xC0, VM_TYPE_DOUBLE)).AddReal(2.5); // push.d: word and 8 bytes
    code.Add(Word(0x84, VM_TYPE_INT, 0, 7));           // push.i 7
    code.Add(Word(0x9E, VM_TYPE_INT));                 // popz.i
    VMBuffer buffer(code.Bytes(), code.Length(), 0, 0);
    VMBuffer_Prepare(&buffer);
    // The 20 bytes of code make five words. push.d starts at word 0 and its double fills words 1
    // and 2, marked -1 because no instruction starts there; push.i is instruction 1 at word 3 and
    // popz.i instruction 2 at word 4. Word 5, one past the code, holds 3, the instruction count.
    const int32_t expected[] = {0, -1, -1, 1, 2, 3};
    for (int32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(buffer.m_offsets[i], expected[i]);
    }
    EXPECT_EQ(buffer.m_handlers[0], g_VMOpcodeTable[VM_OP_PUSH]);
    EXPECT_EQ(buffer.m_handlers[1], g_VMOpcodeTable[VM_OP_PUSH_IMMEDIATE]);
    EXPECT_EQ(buffer.m_handlers[2], g_VMOpcodeTable[VM_OP_POPZ]);
    // The end position's number, 3, leads to this entry, so the handler table closes with a null.
    EXPECT_EQ(buffer.m_handlers[3], nullptr);
}

// For call.i the id decides the handler: 5 takes the built-in path, 100000 and 499998 the script
// path, while 499999, 500000 and 500001 stay with the general DoCall.
TEST(VMBuffer, PreparationPicksTheFastPathsWhereTheWordAllowsThem)
{
    struct Case {
        const char* name;
        uint32_t word;
        // Signed because -1 is one of the cases: a test for built-in ids with just an upper bound
        // would let it through to the fast path.
        int32_t operand;
        VMHandler expected;
    } cases[] = {
        {"call.i of a built-in", Word(0xD9, VM_TYPE_INT, 0, 2), 5, VM_CallBuiltinFast},
        {"call.i of a script", Word(0xD9, VM_TYPE_INT, 0, 0), 100000, VM_CallScriptFast},
        {"call.i 499998", Word(0xD9, VM_TYPE_INT), 499998, VM_CallScriptFast},
        {"call.i 499999, the call by index", Word(0xD9, VM_TYPE_INT), 499999, DoCall},
        {"call.i 500000, the first extension function", Word(0xD9, VM_TYPE_INT), 500000, DoCall},
        {"call.i 500001", Word(0xD9, VM_TYPE_INT), 500001, DoCall},
        {"call.i of a negative id", Word(0xD9, VM_TYPE_INT), -1, DoCall},
        {"call.v of a function value", Word(0x99, VM_TYPE_VARIABLE), 0, DoCall},
        {"pop.v.v local with its operand", Word(0x45, VM_TYPE_VARIABLE, VM_TYPE_VARIABLE, -7), 100000, VM_PopLocalFast},
        {"pop.v.v local without an operand", Word(0x05, VM_TYPE_VARIABLE, VM_TYPE_VARIABLE, -7), 0, Pop},
        {"pop.v.v self", Word(0x45, VM_TYPE_VARIABLE, VM_TYPE_VARIABLE, -1), 100000, Pop},
        {"conv.i.v", Word(0x07, VM_TYPE_INT, VM_TYPE_VARIABLE), 0, VM_ConvIntToValueFast},
        {"conv.i.v in another mode", Word(0x07, VM_TYPE_INT, VM_TYPE_VARIABLE, 0x100), 0, DoConv},
        {"conv.v.i", Word(0x07, VM_TYPE_VARIABLE, VM_TYPE_INT), 0, DoConv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Code code;
        code.Add(c.word);
        // The flag is part of the opcode byte: 0x45 has an operand and 0x05 has none. A word added
        // without the flag would be read as a second instruction.
        if (VM_HasOperand(c.word)) code.Add(uint32_t(c.operand));
        VMBuffer buffer(code.Bytes(), code.Length(), 0, 0);
        VMBuffer_Prepare(&buffer);
        EXPECT_EQ(buffer.m_handlers[0], c.expected);
    }
}

TEST(VMBuffer, BuffersOverTheSameCodeShareTheFirstPreparedTablesInEitherOrder)
{
    // Ownership of the tables follows the order of preparation, not of construction, so a is built
    // first in both rounds and only the preparation order changes.
    for (bool firstPreparedFirst : {true, false}) {
        SCOPED_TRACE(firstPreparedFirst ? "first buffer prepared first" : "second buffer prepared first");
        Code code;
        code.Add(Word(0x84, VM_TYPE_INT, 0, 1)).Add(Word(0x9E, VM_TYPE_INT));
        // Held by pointer so that the test can choose which buffer is destroyed first.
        auto a = std::make_unique<VMBuffer>(code.Bytes(), code.Length(), 0, 0);
        auto b = std::make_unique<VMBuffer>(code.Bytes(), code.Length(), 0, 0);
        VMBuffer* owner = firstPreparedFirst ? a.get() : b.get();
        VMBuffer* sharer = firstPreparedFirst ? b.get() : a.get();
        VMBuffer_Prepare(owner);
        const VMHandler* handlers = owner->m_handlers;
        VMBuffer_Prepare(sharer);
        // These compare addresses: the sharer must point at the owner's arrays, and equal copies
        // would fail.
        EXPECT_EQ(sharer->m_handlers, handlers);
        EXPECT_EQ(sharer->m_offsets, owner->m_offsets);
        VMBuffer_Prepare(sharer); // idempotent
        EXPECT_EQ(sharer->m_handlers, handlers);
        // The key is the address of the code bytes; preparing the sharer must not take the entry
        // over.
        EXPECT_EQ(VMBufferMap_Find(VMBuffer_Registry(), reinterpret_cast<uintptr_t>(code.Bytes())), owner);
        // The sharer goes first, then the owner, which takes the entry out.
        (firstPreparedFirst ? b : a).reset();
        (firstPreparedFirst ? a : b).reset();
        // An entry left behind would point at a destroyed buffer, and a later buffer whose code
        // lands at the same address would find it.
        EXPECT_EQ(VMBufferMap_Find(VMBuffer_Registry(), reinterpret_cast<uintptr_t>(code.Bytes())), nullptr);
    }
}

TEST(VMBufferMap, TheSixthRegistrationDoublesTheCapacityAndKeepsEveryEntry)
{
    VMBufferMap map;
    VMBufferMap_Init(&map);
    EXPECT_EQ(map.capacity, 8u);
    EXPECT_EQ(map.threshold, 4u);
    VMBuffer* values[6];
    // Made-up addresses: the map may store these pointers and hand them back, but must not follow
    // them.
    for (int i = 0; i < 6; ++i) values[i] = reinterpret_cast<VMBuffer*>(uintptr_t(0x1000 + 16 * i));
    for (int i = 0; i < 5; ++i) VMBufferMap_Grow(&map, 0x5000 + 8 * i, values[i]);
    EXPECT_EQ(map.capacity, 8u);
    // The fifth entry already passes the threshold of 4 without growth; the sixth moves the table
    // to 16 slots, and the lookups below show that the move lost nothing.
    VMBufferMap_Grow(&map, 0x5000 + 8 * 5, values[5]);
    EXPECT_EQ(map.capacity, 16u);
    EXPECT_EQ(map.count, 6u);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(VMBufferMap_Find(&map, 0x5000 + 8 * i), values[i]);
    }
    // Registering a key again replaces its value and counts it once.
    VMBufferMap_Grow(&map, 0x5000, values[5]);
    EXPECT_EQ(map.count, 6u);
    EXPECT_EQ(VMBufferMap_Find(&map, 0x5000), values[5]);
    VMBufferMap_Free(&map);
}

TEST(VMBufferMap, KeysThatCollideOrHashToZeroStayReachableThroughErasures)
{
    // Keys whose low 32 bits + 1 clear the low 31 bits would hash to 0, the mark of an empty slot.
    const uint64_t keys[] = {0x7FFFFFFFu, 0xFFFFFFFFu, 0x100000007ull, 0x107u, 0x207u, 0x307u};
    VMBufferMap map;
    VMBufferMap_Init(&map);
    // Values start at 16 because a null one would look like a failed lookup. Six keys also make
    // the table grow while it holds the colliding ones.
    for (size_t i = 0; i < std::size(keys); ++i)
        VMBufferMap_Grow(&map, keys[i], reinterpret_cast<VMBuffer*>(uintptr_t(16 * (i + 1))));
    // 0x7FFFFFFF + 1 is 0x80000000, whose low 31 bits are 0, so 1 is used in place of the reserved
    // 0.
    EXPECT_EQ(VMBufferMap_Hash(0x7FFFFFFFu), 1u);
    for (size_t i = 0; i < std::size(keys); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(VMBufferMap_Find(&map, keys[i]), reinterpret_cast<VMBuffer*>(uintptr_t(16 * (i + 1))));
    }
    // A key from the middle of the list goes, and erasing it again must report that nothing was
    // there.
    EXPECT_TRUE(VMBufferMap_Erase(&map, keys[3]));
    EXPECT_FALSE(VMBufferMap_Erase(&map, keys[3]));
    for (size_t i = 0; i < std::size(keys); ++i) {
        SCOPED_TRACE(i);
        // The keys added after the erased one matter most: a lookup that stopped at the freed slot
        // would no longer reach them.
        EXPECT_EQ(VMBufferMap_Find(&map, keys[i]) != nullptr, i != 3);
    }
    VMBufferMap_Free(&map);
}

TEST(VMInstruction, ListingNamesAndOperandSizes)
{
    // For opcode 0xFF the immediate picks the name, given as 16 unsigned bits: 0xFFFF is -1 and
    // 0xFFFC is -4. Values without a name of their own list as break.
    struct Case {
        uint8_t opcode;
        uint32_t immediate;
        std::string name;
    } cases[] = {
        {0xFF, 0xFFF6, "break"},    {0xFF, 0, "break"},   {0xFF, 0x1234, "break"}, {0xFF, 0xFFFC, "pushac"},
        {0xFF, 0xFFFF, "chkindex"}, {0x04, 0, "unknown"}, {0xD9, 17, "call"},      {0x99, 0, "call"},
        {0x84, 0, "push.i"},        {0x05, 0, "popv"},    {0xB8, 0, "bf"},         {0x03, 0, "unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.opcode));
        EXPECT_EQ(VM_OpcodeName(c.opcode, c.immediate), c.name);
    }
    // The listing counts no operand bytes for a debug string where the interpreter counts 4, so
    // the two size functions cannot replace each other.
    EXPECT_EQ(VM_OperandSize(VM_TYPE_DEBUG_STRING), 0u);
    EXPECT_EQ(VM_InterpreterOperandSize(VM_TYPE_DEBUG_STRING), 4u);
    EXPECT_EQ(VM_OperandSize(VM_TYPE_LONG), 8u);
    EXPECT_EQ(VM_OperandSize(VM_TYPE_EMPTY), 0u);
    // A word with an operand flag and a type of 8 or above is 4 bytes long.
    EXPECT_EQ(VM_InstructionLength(Word(0xC0, VM_TYPE_EMPTY)), 4u);
    // 4 bytes of word and 8 of double, the same three words that push.d takes in the offsets test.
    EXPECT_EQ(VM_InstructionLength(Word(0xC0, VM_TYPE_DOUBLE)), 12u);
}

} // namespace
