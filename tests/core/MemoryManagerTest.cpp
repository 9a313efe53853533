/*
 * These tests drive the allocator through its C++ interface and its C-style hooks, and check which
 * memory serves a request, what lies in front of a heap block and what the running totals say. The
 * allocator is process-wide, so tests compare against a total read at their own start instead of a
 * fixed number. The fixture starts the manager and warms the pools before each test, which keeps
 * chunk creation out of those differences. Tests that provoke errors swap in a failure handler or
 * console for a scope and restore it afterwards, because later tests depend on the defaults.
 */
#include "core/MemoryManager.h"

#include "core/CBucket.h"
#include "core/Console.h"
#include "core/Error.h"

#include <gtest/gtest.h>

#include "ConsoleTestSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kGuardFirst = 0xDEADC0DE;
constexpr uint32_t kGuardSecond = 0xBAADB00B;
constexpr uint32_t kAlignedMarker = 0x1234ABCD;

// Copies the bytes out instead of dereferencing a cast pointer, so neither alignment nor aliasing
// rules matter. A negative offset reaches the header in front of a block; the caller must know
// that memory is readable.
template <typename T>
T ReadAt(const void* base, ptrdiff_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(base) + offset, sizeof value);
    return value;
}

bool AllBytesAre(const void* block, size_t size, uint8_t value)
{
    const auto* bytes = static_cast<const uint8_t*>(block);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != value) return false;
    return true;
}

// Byte i holds seed + i * 7 modulo 256, so seed 3 gives 3, 10, 17 and so on. Since 7 is odd, 256
// neighbouring bytes all differ, and contents copied from a slightly wrong offset do not match.
void FillPattern(void* block, size_t size, uint8_t seed)
{
    auto* bytes = static_cast<uint8_t*>(block);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed + i * 7);
}

// A byte's value depends on its index and the seed alone, so a shorter size than was filled checks
// a prefix. The shrinking tests rely on that.
bool HasPattern(const void* block, size_t size, uint8_t seed)
{
    const auto* bytes = static_cast<const uint8_t*>(block);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != uint8_t(seed + i * 7)) return false;
    return true;
}

// The format must consume a signed, an unsigned and a floating value in that order. For 100000 the
// dump formats give 100000, 0x000186a0 and 0.10MB. The division is done in float so that the
// rounding matches the text it is compared with.
std::string FormatTotals(const char* format, int64_t value)
{
    char line[256];
    std::snprintf(line, sizeof line, format, static_cast<long long>(value), static_cast<unsigned long long>(value),
                  double(float(value) / 1024.0f / 1024.0f));
    return line;
}

// Sets a failure handler for the life of a scope.
class HandlerScope {
public:
    // SetFailureHandler hands back the handler it replaces, so one call both installs the new one
    // and saves the old. Nested scopes therefore unwind correctly.
    explicit HandlerScope(MemoryManager::FailureHandler handler) : m_previous(MemoryManager::SetFailureHandler(handler))
    {}
    ~HandlerScope() { MemoryManager::SetFailureHandler(m_previous); }
    // A copy would put the saved handler back a second time, possibly after another scope had
    // installed its own.
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

private:
    MemoryManager::FailureHandler m_previous;
};

// Kept outside the fixture because RecordFailure gets nothing but the message and has no other way
// to reach a test's state. SetUp empties it, and tests that count failures more than once clear it
// again.
std::vector<std::string> s_failures;
void RecordFailure(const char* message)
{
    // Stores its own copy of the text and returns normally, which lets the failed call go on to
    // return null instead of raising.
    s_failures.emplace_back(message);
}

class MemoryManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MemoryManager::Init();
        s_failures.clear();
        // Every pool gets its first chunk now, so that the heap total a test watches moves only
        // with the test's own heap blocks.
        for (size_t size : {8, 16, 32, 64, 128, 256, 512, 16384})
            MemoryManager::Free(MemoryManager::Alloc(size, __FILE__, __LINE__, false));
    }
};

TEST_F(MemoryManagerTest, ChoosesPoolBySize)
{
    struct Case {
        size_t size;
        size_t element; // 0: a heap block
    };
    // Each boundary is tried from both sides: 8 bytes fill an 8-byte element, 9 move up to 16.
    // Above 512 just the exact size 16384 has a pool, so 16383 and 16385 both become heap blocks.
    const Case cases[] = {
        {1, 8},   {8, 8},     {9, 16},        {16, 16},   {17, 32},    {32, 32},   {33, 64},
        {64, 64}, {65, 128},  {128, 128},     {129, 256}, {256, 256},  {257, 512}, {512, 512},
        {513, 0}, {16383, 0}, {16384, 16384}, {16385, 0}, {100000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        void* p = MemoryManager::Alloc(c.size, __FILE__, __LINE__, false);
        ASSERT_NE(p, nullptr);
        const CBucketBase* pool = MemoryManager::FindChunk(p);
        if (c.element == 0) {
            EXPECT_EQ(pool, nullptr);
            EXPECT_TRUE(MemoryManager::IsAllocated(p));
        } else {
            ASSERT_NE(pool, nullptr);
            EXPECT_EQ(pool->GetElementSize(), c.element);
            // Elements are aligned to their own size. Aligned allocation benefits from this, since
            // a large enough element needs no shifting.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.element, 0u);
            // IsAllocated answers for heap blocks alone. A live pool element gives false and has
            // to be recognised through FindChunk.
            EXPECT_FALSE(MemoryManager::IsAllocated(p));
        }
        MemoryManager::Free(p);
    }
}

// A request for zero bytes counts as neither a block nor a failure: null comes back, the total
// stays put, and the default handler, which raises, is not set off. Null is likewise accepted by
// Free and IsAllocated.
TEST_F(MemoryManagerTest, ZeroBytesAllocatesNothing)
{
    const int64_t total = MemoryManager::TotalBytes();
    EXPECT_EQ(MemoryManager::Alloc(0, __FILE__, __LINE__, true), nullptr);
    EXPECT_EQ(MemoryManager::AllocAligned(0, 64, __FILE__, __LINE__, true), nullptr);
    EXPECT_EQ(MemoryManager::TotalBytes(), total);
    EXPECT_TRUE(s_failures.empty());
    MemoryManager::Free(nullptr);
    EXPECT_FALSE(MemoryManager::IsAllocated(nullptr));
}

TEST_F(MemoryManagerTest, HeapBlockCarriesGuardedHeaderAndCountsTotal)
{
    const int64_t total = MemoryManager::TotalBytes();
    auto* p = static_cast<uint8_t*>(MemoryManager_Alloc(1000));
    ASSERT_NE(p, nullptr);
    // The header is read backwards from the block: eight zero bytes at -32, the requested size at
    // -24, then the two guards at -20 and -16. Changing the header's layout means changing these
    // offsets here and in the tests on guards and alignment.
    EXPECT_EQ(ReadAt<uint64_t>(p, -32), 0u);
    EXPECT_EQ(ReadAt<uint32_t>(p, -24), 1000u);
    EXPECT_EQ(ReadAt<uint32_t>(p, -20), kGuardFirst);
    EXPECT_EQ(ReadAt<uint32_t>(p, -16), kGuardSecond);
    EXPECT_TRUE(AllBytesAre(p, 1000, 0));
    // The total counts the 1000 bytes asked for, without the header.
    EXPECT_EQ(MemoryManager::TotalBytes(), total + 1000);
    // The peak may have been set higher by an earlier test in the same process, hence a lower
    // bound and not an exact value.
    EXPECT_GE(MemoryManager::PeakBytes(), total + 1000);
    MemoryManager::Free(p);
    EXPECT_EQ(MemoryManager::TotalBytes(), total);
}

TEST_F(MemoryManagerTest, OverwrittenGuardsAreReportedAndBlockStillReleased)
{
    struct Case {
        const char* name;
        size_t alignment; // 0: a plain heap block
        ptrdiff_t overwrite;
    };
    const Case cases[] = {
        {"first guard", 0, -20},
        {"second guard", 0, -16},
        {"aligned marker", 65536, -8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t total = MemoryManager::TotalBytes();
        auto* p = static_cast<uint8_t*>(c.alignment
                                            ? MemoryManager::AllocAligned(1000, c.alignment, __FILE__, __LINE__, false)
                                            : MemoryManager::Alloc(1000, __FILE__, __LINE__, false));
        ASSERT_NE(p, nullptr);
        size_t size = 1000;
        if (c.alignment) {
            // One chance in 4,096 that the block needed no move and so has no marker to break.
            if (ReadAt<uint32_t>(p, -8) != kAlignedMarker) {
                MemoryManager::Free(p);
                continue;
            }
            // An aligned request is padded to 1000 + 65536 - 1 = 66535 bytes, and the word at -4
            // holds, below its top bit, how far the block was moved. The report counts what
            // remains from p onward: after a move of 4096 that is 62439 bytes.
            size = 1000 + c.alignment - 1 - (ReadAt<uint32_t>(p, -4) & 0x7FFFFFFFu);
        }
        // XOR with a nonzero value changes the byte whatever it held, so the damage is certain.
        // One byte of the four-byte word is enough to spoil the comparison.
        p[c.overwrite] ^= 0x5A;

        TErrStreamConsole capture;
        {
            // The redirect covers Free alone, so the captured text is exactly what that one call
            // wrote.
            ConsoleRedirect redirect(g_ErrorConsole, &capture);
            MemoryManager::Free(p);
        }
        char expected[128];
        std::snprintf(expected, sizeof expected, "Memory block %p of %zu bytes was overwritten before its start\n",
                      static_cast<void*>(p), size);
        EXPECT_EQ(capture.GetText(), expected);
        // Damage is reported but does not stop the release: the size still leaves the total and
        // the registry forgets the block.
        EXPECT_EQ(MemoryManager::TotalBytes(), total);
        EXPECT_FALSE(MemoryManager::IsAllocated(p));
    }
}

TEST_F(MemoryManagerTest, ReAllocWithinPoolElement)
{
    auto* p = static_cast<uint8_t*>(MemoryManager::Alloc(20, __FILE__, __LINE__, false));
    ASSERT_EQ(MemoryManager::FindChunk(p)->GetElementSize(), 32u);
    // Fills all 32 bytes although 20 were asked for; the whole element belongs to the caller.
    FillPattern(p, 32, 3);

    // The old size is the element's, so asking for all of it changes nothing.
    EXPECT_EQ(MemoryManager_ReAlloc(p, 32), p);

    // The old size is taken as 32, so 24 is a real change and the contents move to another
    // element, even though the same pool serves both sizes.
    auto* q = static_cast<uint8_t*>(MemoryManager_ReAlloc(p, 24));
    ASSERT_NE(q, nullptr);
    EXPECT_NE(q, p);
    EXPECT_TRUE(HasPattern(q, 24, 3));
    EXPECT_EQ(MemoryManager::FindChunk(q)->GetElementSize(), 32u);

    // Resizing to zero ends the block's life, so q needs no Free afterwards.
    EXPECT_EQ(MemoryManager_ReAlloc(q, 0), nullptr);
}

TEST_F(MemoryManagerTest, ReAllocAcrossClassesKeepsContents)
{
    // The block travels from null to a 32-byte element, to the heap, to a larger heap block, back
    // to a 128-byte element and finally to nothing. Each step checks the contents before refilling
    // or moving on.
    const int64_t total = MemoryManager::TotalBytes();
    auto* p = static_cast<uint8_t*>(MemoryManager::ReAlloc(nullptr, 20, __FILE__, __LINE__, false));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(AllBytesAre(p, 20, 0)) << "a new block is always zeroed";
    FillPattern(p, 20, 11);

    auto* heap = static_cast<uint8_t*>(MemoryManager_ReAlloc(p, 3000));
    ASSERT_NE(heap, nullptr);
    EXPECT_TRUE(MemoryManager::IsAllocated(heap));
    EXPECT_TRUE(HasPattern(heap, 20, 11));
    // Bytes 20 to 31 go unchecked: the full 32 bytes of the old element are carried over, and the
    // caller never set those twelve.
    EXPECT_TRUE(AllBytesAre(heap + 32, 3000 - 32, 0)) << "beyond the old element the block is zeroed";
    FillPattern(heap, 3000, 29);

    auto* bigger = static_cast<uint8_t*>(MemoryManager_ReAlloc(heap, 5000));
    ASSERT_NE(bigger, nullptr);
    EXPECT_TRUE(HasPattern(bigger, 3000, 29));
    EXPECT_TRUE(AllBytesAre(bigger + 3000, 2000, 0));

    auto* back = static_cast<uint8_t*>(MemoryManager_ReAlloc(bigger, 100));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(MemoryManager::FindChunk(back)->GetElementSize(), 128u);
    EXPECT_TRUE(HasPattern(back, 100, 29));

    // ResizeBlock writes its result through the pointer it is given, so it needs a real void*
    // variable and not the typed pointer.
    void* address = back;
    MemoryManager::ResizeBlock(&address, 0, __FILE__, __LINE__);
    EXPECT_EQ(address, nullptr);
    EXPECT_EQ(MemoryManager::TotalBytes(), total);
}

TEST_F(MemoryManagerTest, ForeignPointersGoToTheCRuntime)
{
    void* foreign = std::malloc(48);
    ASSERT_NE(foreign, nullptr);
    // Both lookups must say no to a pointer from malloc, because a yes from either would make Free
    // treat it as the manager's own.
    EXPECT_FALSE(MemoryManager::IsAllocated(foreign));
    EXPECT_EQ(MemoryManager::FindChunk(foreign), nullptr);
    // Not leaked and not read before its start: the sanitizer would object to either.
    MemoryManager::Free(foreign);
}

TEST_F(MemoryManagerTest, AlignedBlockInPoolElementNeedsNoMarker)
{
    // Padding makes this 100 + 128 - 1 = 227 bytes, which a 256-byte element serves. That element
    // starts on a multiple of 256 and so of 128, and nothing has to move.
    void* p = MemoryManager::AllocAligned(100, 128, __FILE__, __LINE__, true);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 128, 0u);
    const CBucketBase* pool = MemoryManager::FindChunk(p);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetElementSize(), 256u);
    EXPECT_FALSE(MemoryManager::IsAllocated(p));
    EXPECT_TRUE(AllBytesAre(p, 100, 0));
    MemoryManager::Free(p);
}

TEST_F(MemoryManagerTest, AlignedHeapBlockMarksItsMove)
{
    const int64_t total = MemoryManager::TotalBytes();
    struct Case {
        size_t size;
        size_t alignment;
    };
    // Padded, the sizes become 1063, 5095, 70535 and 35. The first three are heap blocks, and the
    // last fits a 64-byte element, so the pool branch below is reached too.
    const Case cases[] = {{1000, 64}, {1000, 4096}, {5000, 65536}, {20, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + " at " + std::to_string(c.alignment));
        auto* p = static_cast<uint8_t*>(MemoryManager::AllocAligned(c.size, c.alignment, __FILE__, __LINE__, true));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.alignment, 0u);
        EXPECT_TRUE(AllBytesAre(p, c.size, 0));
        // Alignment - 1 extra bytes are the most a move can use up, so the block still fits after
        // the worst one.
        const size_t underlyingSize = c.size + c.alignment - 1;
        if (MemoryManager::FindChunk(p)) {
            EXPECT_LE(underlyingSize, 512u);
        } else if (ReadAt<uint32_t>(p, -8) == kAlignedMarker) {
            // The word at -4 sets its top bit and keeps the distance in the other 31. For
            // alignment 64, a block starting at an address ending in 0x50 moves to 0x80, a
            // distance of 48.
            const uint32_t word = ReadAt<uint32_t>(p, -4);
            ASSERT_NE(word & 0x80000000u, 0u);
            const uint32_t offset = word & 0x7FFFFFFFu;
            EXPECT_GT(offset, 0u);
            EXPECT_LT(offset, c.alignment);
            // Stepping back by the distance gives the block as the heap made it, with the usual
            // header in front. Free and ReAlloc have to find it from the moved address.
            const uint8_t* underlying = p - offset;
            EXPECT_EQ(ReadAt<uint32_t>(underlying, -24), underlyingSize);
            EXPECT_EQ(ReadAt<uint32_t>(underlying, -20), kGuardFirst);
            EXPECT_TRUE(MemoryManager::IsAllocated(p));
        } else {
            // It did not move: the block is the heap block itself.
            EXPECT_EQ(ReadAt<uint32_t>(p, -24), underlyingSize);
            // Without a move there is no marker, and the ordinary header sits directly before p.
            // That also makes the marker test above a legal read.
            EXPECT_EQ(ReadAt<uint32_t>(p, -16), kGuardSecond);
            EXPECT_TRUE(MemoryManager::IsAllocated(p));
        }
        FillPattern(p, c.size, 5);
        // Growing by one byte makes ReAlloc copy from a block that may have moved. The pattern
        // survives only if the copy starts at p and not at the underlying address.
        auto* moved = static_cast<uint8_t*>(MemoryManager_ReAlloc(p, c.size + 1));
        ASSERT_NE(moved, nullptr);
        EXPECT_TRUE(HasPattern(moved, c.size, 5));
        MemoryManager::Free(moved);
    }
    EXPECT_EQ(MemoryManager::TotalBytes(), total);
}

TEST_F(MemoryManagerTest, HeapBlocksResizeWithTheirHeaderAndRegistryEntry)
{
    // Growth one step at a time, as an array pushed element by element grows.
    TErrStreamConsole errors;
    // Stays in force for the whole test, so a guard complaint from any resize or from the last
    // Free ends up in errors.
    ConsoleRedirect redirect(g_ErrorConsole, &errors);
    const int64_t total = MemoryManager::TotalBytes();
    auto* p = static_cast<uint8_t*>(MemoryManager_Alloc(1000));
    size_t size = 1000;
    FillPattern(p, size, 3);
    // The steps cover slight growth, large growth, a shrink and growth after it. Every size is
    // above 512 and none is 16384, so the block stays on the heap throughout.
    for (size_t next : {1016u, 4096u, 70000u, 600u, 2000u}) {
        SCOPED_TRACE(next);
        void* before = p;
        p = static_cast<uint8_t*>(MemoryManager_ReAlloc(p, next));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(MemoryManager::IsAllocated(p));
        // A resize may stay in place or move, and both are accepted. If it moved, the old address
        // must have left the registry.
        if (p != before) {
            EXPECT_FALSE(MemoryManager::IsAllocated(before));
        }
        EXPECT_TRUE(HasPattern(p, std::min(size, next), 3));
        // The step from 600 to 2000 is the telling one: the block held pattern bytes past 600
        // before it shrank, and they must read as zero when it grows again.
        if (next > size) {
            EXPECT_TRUE(AllBytesAre(p + size, next - size, 0));
        }
        EXPECT_EQ(MemoryManager::TotalBytes(), total + int64_t(next));
        size = next;
        FillPattern(p, size, 3);
    }
    MemoryManager::Free(p);
    EXPECT_EQ(MemoryManager::TotalBytes(), total);
    EXPECT_EQ(errors.GetText(), "") << "the header stays whole across every resize";
}

// The VmFlags of the mapping that holds address, from the process's own memory map.
std::string MappingFlags(const void* address)
{
    std::ifstream maps("/proc/self/smaps");
    const auto at = reinterpret_cast<uintptr_t>(address);
    bool inside = false;
    for (std::string line; std::getline(maps, line);) {
        uintptr_t start = 0;
        uintptr_t end = 0;
        // Both numbers must parse for a line to open a mapping. A detail line such as
        // AnonHugePages yields one, since its A is a hex digit, and leaves inside as it was. The
        // end address is exclusive.
        if (std::sscanf(line.c_str(), "%lx-%lx ", &start, &end) == 2 && line.find(" rw") != std::string::npos)
            inside = at >= start && at < end;
        if (inside && line.rfind("VmFlags:", 0) == 0) return line;
    }
    // Empty when no writable mapping holds the address, which makes the caller's search for a flag
    // fail.
    return {};
}

TEST_F(MemoryManagerTest, ASmallPagesBlockIsZeroedAndAsksForNoHugePages)
{
    EXPECT_EQ(MemoryManager::AllocSmallPages(0, __FILE__, __LINE__), nullptr);
    constexpr size_t kBytes = size_t(6) << 20;
    const int64_t total = MemoryManager::TotalBytes();
    auto* p = static_cast<uint8_t*>(MemoryManager::AllocSmallPages(kBytes, __FILE__, __LINE__));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(MemoryManager::IsAllocated(p));
    EXPECT_EQ(MemoryManager::TotalBytes(), total + int64_t(kBytes));
    // Reads one byte per 4096, so 1536 reads touch the whole 6 MB. ASSERT stops at the first bad
    // one instead of printing hundreds.
    for (size_t at = 0; at < kBytes; at += 4096) ASSERT_EQ(p[at], 0) << at;
    // A point 3 MB in lies well away from both ends, where the address could share a page with
    // something else.
    const uint8_t* middle = p + kBytes / 2;
    // In VmFlags, nh marks a mapping that was advised against huge pages.
    EXPECT_NE(MappingFlags(middle).find(" nh"), std::string::npos) << MappingFlags(middle);
    MemoryManager::Free(p);
    EXPECT_EQ(MemoryManager::TotalBytes(), total);

    HandlerScope scope(&RecordFailure);
    s_failures.clear();
    TErrStreamConsole capture;
    ConsoleRedirect redirect(g_ErrorConsole, &capture);
    EXPECT_EQ(MemoryManager::AllocSmallPages(SIZE_MAX, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(s_failures.size(), 1u) << "a failure is reported as Alloc reports it";
}

TEST_F(MemoryManagerTest, FailureIsReportedWithTotals)
{
    struct Case {
        const char* name;
        size_t size;
        const char* text;
    };
    // The sizes fail for different reasons. Adding a 32-byte header to SIZE_MAX - 20 would wrap
    // round to 11, a request malloc would happily grant. PTRDIFF_MAX + 1 does not wrap and has to
    // be refused by the C runtime. The message always shows the size the caller asked for.
    const Case cases[] = {
        {"everything", SIZE_MAX, "Memory allocation failed: Attempting to allocate 18446744073709551615 bytes\n"},
        {"header would wrap", SIZE_MAX - 20,
         "Memory allocation failed: Attempting to allocate 18446744073709551595 bytes\n"},
        {"past the C runtime's limit", size_t(PTRDIFF_MAX) + 1,
         "Memory allocation failed: Attempting to allocate 9223372036854775808 bytes\n"},
    };
    HandlerScope scope(&RecordFailure);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_failures.clear();
        const int64_t total = MemoryManager::TotalBytes();
        TErrStreamConsole capture;
        {
            ConsoleRedirect redirect(g_ErrorConsole, &capture);
            EXPECT_EQ(MemoryManager::Alloc(c.size, __FILE__, __LINE__, true), nullptr);
        }
        ASSERT_EQ(s_failures.size(), 1u);
        EXPECT_EQ(s_failures[0], c.text);
        // The failure text goes to the handler and the totals go to the error console, so the two
        // are checked separately. An rfind from position 0 that returns 0 means the text starts
        // with that prefix.
        EXPECT_EQ(capture.GetText().rfind("Total memory used = ", 0), 0u) << capture.GetText();
        EXPECT_NE(capture.GetText().find("\nPeak memory used = "), std::string::npos);
        EXPECT_EQ(MemoryManager::TotalBytes(), total);
    }
}

TEST_F(MemoryManagerTest, DefaultFailureHandlerRaises)
{
    // No HandlerScope here: the test needs the default handler, which earlier scopes must have put
    // back. The console is captured because a failure prints the totals as well.
    TErrStreamConsole capture;
    ConsoleRedirect redirect(g_ErrorConsole, &capture);
    try {
        MemoryManager::Alloc(SIZE_MAX, __FILE__, __LINE__, false);
        FAIL() << "no error raised";
    } catch (const RuntimeError& error) {
        EXPECT_STREQ(error.what(), "Memory allocation failed: Attempting to allocate 18446744073709551615 bytes\n");
    }
}

TEST_F(MemoryManagerTest, WithoutHandlerFailureIsSilent)
{
    // With a null handler the totals are not printed either, and null is the caller's sole sign of
    // failure.
    HandlerScope scope(nullptr);
    TErrStreamConsole capture;
    ConsoleRedirect redirect(g_ErrorConsole, &capture);
    EXPECT_EQ(MemoryManager::Alloc(SIZE_MAX, __FILE__, __LINE__, false), nullptr);
    // Padding for alignment 64 adds 63, and SIZE_MAX - 8 + 63 would wrap to 54, small enough for a
    // pool element. The overflow must be noticed before the sum is used.
    EXPECT_EQ(MemoryManager::AllocAligned(SIZE_MAX - 8, 64, __FILE__, __LINE__, false), nullptr);
    EXPECT_EQ(capture.GetText(), "");
}

TEST_F(MemoryManagerTest, DumpMemoryReportsTotals)
{
    struct Seen {
        int calls = 0;
        std::string key;
        int64_t value = -1;
    };
    // Captures nothing and reaches its results through the context pointer, which DumpMemory must
    // pass on unchanged.
    auto record = [](void* context, const char* key, int64_t value) {
        auto* seen = static_cast<Seen*>(context);
        ++seen->calls;
        seen->key = key;
        seen->value = value;
    };
    // Keeps a known amount allocated, which gives the reported total a lower bound that does not
    // depend on other tests.
    void* held = MemoryManager_Alloc(100000);

    for (bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet" : "loud");
        Seen seen;
        TErrStreamConsole capture;
        {
            ConsoleRedirect redirect(g_ErrorConsole, &capture);
            MemoryManager::DumpMemory(record, &seen, quiet);
        }
        EXPECT_EQ(seen.calls, 1);
        EXPECT_EQ(seen.key, "totalUsed");
        EXPECT_GE(seen.value, 100000);
        // Quiet silences the console but not the callback. The expected text is built from the
        // value the callback received, so the two outputs must agree.
        const std::string expected = quiet ? ""
                                           : FormatTotals("Total memory used = %lld(0x%08llx) bytes %.2fMB\n",
                                                          seen.value) +
                                                 FormatTotals("Peak memory used = %lld(0x%08llx) bytes %.2fMB\n",
                                                              MemoryManager::PeakBytes());
        EXPECT_EQ(capture.GetText(), expected);
    }

    TErrStreamConsole capture;
    {
        ConsoleRedirect redirect(g_ErrorConsole, &capture);
        // The callback is optional; without one the totals are still printed.
        MemoryManager::DumpMemory(nullptr, nullptr, false);
    }
    EXPECT_EQ(capture.GetText().rfind("Total memory used = ", 0), 0u);
    MemoryManager::Free(held);
}

TEST_F(MemoryManagerTest, PoolStatisticsCountOwnersPools)
{
    const int64_t before = MemoryManager::PoolStatistics();
    {
        CBucket<16, 1048576, 0> nodes;
        void* node = nodes.Alloc(false);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(MemoryManager::PoolStatistics() - before, nodes.FreeBytes());
        // A chunk of 1048576 bytes has room for 65536 slots of 16, but one slot's worth is not
        // handed out. With one element in use, 65534 remain free, or 1048544 bytes.
        EXPECT_EQ(nodes.FreeBytes(), int64_t(65535 - 1) * 16);
        EXPECT_TRUE(nodes.Free(node));
    }
    // The pool's destructor must take its free bytes out of the manager's sum, or the statistics
    // would keep counting a pool that is gone.
    EXPECT_EQ(MemoryManager::PoolStatistics(), before);
}

TEST_F(MemoryManagerTest, ChunkTableFindsOwnersAcrossGrowth)
{
    // Seven elements to a chunk, so 120 elements need more chunks than the table's first size.
    CBucket<64, 512, 1> pool;
    std::vector<void*> elements;
    for (int i = 0; i < 120; ++i) elements.push_back(pool.Alloc(false));
    for (void* element : elements) {
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(MemoryManager::FindChunk(element), &pool);
    }
    int local = 0;
    EXPECT_EQ(MemoryManager::FindChunk(&local), nullptr);

    // Freeing through the manager hands each element back to its pool.
    for (void* element : elements) MemoryManager::Free(element);
    EXPECT_EQ(pool.InUseCount(), 0u);
    // 120 elements at seven to a chunk take 18 chunks, because 17 hold 119. All 126 elements are
    // free again, so the chunks themselves are kept until Reset.
    EXPECT_EQ(pool.FreeCount(), 18u * 7u);

    // Kept as a number because Reset gives the chunks up. The last check rules out this pool alone
    // and leaves open who owns the address by then.
    const uintptr_t address = reinterpret_cast<uintptr_t>(elements[0]);
    EXPECT_EQ(pool.Reset(), 0);
    EXPECT_NE(MemoryManager::FindChunk(reinterpret_cast<void*>(address)), &pool);
}

TEST_F(MemoryManagerTest, CStyleHooks)
{
    // A freed element comes back first, so calloc must clear what malloc left behind.
    void* dirty = MemoryManager_malloc(40);
    ASSERT_NE(dirty, nullptr);
    std::memset(dirty, 0xEE, 40);
    MemoryManager_free(dirty);
    void* cleared = MemoryManager_calloc(5, 8);
    ASSERT_NE(cleared, nullptr);
    EXPECT_TRUE(AllBytesAre(cleared, 40, 0));

    // The old element's full 64 bytes are carried over, so 600 zero bytes also require that calloc
    // left nothing stale in bytes 40 to 63.
    void* grown = MemoryManager_realloc(cleared, 600);
    ASSERT_NE(grown, nullptr);
    EXPECT_TRUE(AllBytesAre(grown, 600, 0));
    EXPECT_EQ(MemoryManager_realloc(grown, 0), nullptr);

    char* copy = MemoryManager_strdup("lane defence");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "lane defence");
    MemoryManager_free(copy);
    EXPECT_EQ(MemoryManager_strdup(nullptr), nullptr);

    HandlerScope scope(&RecordFailure);
    TErrStreamConsole capture;
    ConsoleRedirect redirect(g_ErrorConsole, &capture);
    // The product would wrap to 18446744073709551612 bytes. The message ends in 615 instead, which
    // shows that an overflowing count is turned into SIZE_MAX and fails like any other oversized
    // request.
    EXPECT_EQ(MemoryManager_calloc(SIZE_MAX / 2, 4), nullptr);
    ASSERT_EQ(s_failures.size(), 1u);
    EXPECT_EQ(s_failures[0], "Memory allocation failed: Attempting to allocate 18446744073709551615 bytes\n");
}

TEST_F(MemoryManagerTest, ThreadsShareTheAllocator)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 4000;
    // Mixes pool elements with heap blocks (513, 700 and 3000), so the threads compete for the
    // pools, the heap registry and the totals at once.
    const size_t sizes[] = {1, 8, 24, 100, 500, 513, 700, 3000, 16384};
    std::vector<std::thread> threads;
    // One counter per thread in a vector that never changes size, so workers can write without a
    // lock. They are read after the joins.
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 random(uint32_t(t) + 1);
            std::vector<std::pair<uint8_t*, size_t>> live;
            for (int round = 0; round < kRounds; ++round) {
                // Below 32 live blocks, two rounds in three allocate. The empty check comes first
                // in effect, since the other branch takes a remainder by live.size() and must not
                // see zero.
                if (live.size() < 32 && (live.empty() || random() % 3 != 0)) {
                    const size_t size = sizes[random() % std::size(sizes)];
                    auto* p = static_cast<uint8_t*>(MemoryManager::Alloc(size, __FILE__, __LINE__, false));
                    if (!p) {
                        ++failures[t];
                        continue;
                    }
                    // Seeded with the thread's number, so a block handed to two threads at once
                    // shows the wrong pattern to one of them.
                    FillPattern(p, size, uint8_t(t));
                    live.emplace_back(p, size);
                } else {
                    const size_t index = random() % live.size();
                    auto [p, size] = live[index];
                    if (!HasPattern(p, size, uint8_t(t))) ++failures[t];
                    MemoryManager::Free(p);
                    // The last entry fills the gap, which avoids shifting the rest. This is fine
                    // because p and size were copied out of the entry beforehand.
                    live[index] = live.back();
                    live.pop_back();
                }
            }
            for (auto [p, size] : live) {
                if (!HasPattern(p, size, uint8_t(t))) ++failures[t];
                MemoryManager::Free(p);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

TEST_F(MemoryManagerTest, AThreadsCachedElementsGoBackToThePoolsWhenItEnds)
{
    // Pool elements come from a per-thread cache: what a thread takes and gives back stays in
    // its cache (counted free) until it ends, and its allocations count like any others.
    const int64_t freeBefore = MemoryManager::PoolStatistics();
    const int64_t allocationsBefore = MemoryManager::AllocationCount();
    constexpr int kElements = 100;
    std::thread worker([] {
        std::vector<void*> elements;
        for (int i = 0; i < kElements; ++i) elements.push_back(MemoryManager::Alloc(24, __FILE__, __LINE__, true));
        for (void* element : elements) {
            EXPECT_NE(element, nullptr);
            EXPECT_EQ(MemoryManager::FindChunk(element)->GetElementSize(), 32u);
            MemoryManager::Free(element);
        }
    });
    // The counts may be read only after the join, since the worker's cache goes back when the
    // thread ends.
    worker.join();
    EXPECT_EQ(MemoryManager::AllocationCount() - allocationsBefore, kElements);
    // This also needs the 32-byte pool to serve 100 elements from chunks it already has, as a new
    // chunk would add free bytes.
    EXPECT_EQ(MemoryManager::PoolStatistics(), freeBefore);
}

TEST_F(MemoryManagerTest, AnElementFreedOnAnotherThreadIsHandedOutAgain)
{
    void* element = MemoryManager::Alloc(100, __FILE__, __LINE__, false);
    ASSERT_NE(element, nullptr);
    std::thread freer([element] { MemoryManager::Free(element); });
    freer.join();
    // The freeing thread has ended, so its cache went back to the pool; the element is free.
    const CBucketBase* pool = MemoryManager::FindChunk(element);
    ASSERT_NE(pool, nullptr);
    bool seen = false;
    // The elements are held until the search is over. Freed at once, the same one could come back
    // every time and the loop would never reach the others.
    std::vector<void*> taken;
    // The pool's free count plus a margin of 64 bounds the search, so a lost element ends in a
    // failed check and not an endless loop.
    const uint32_t free = pool->FreeCount() + 64;
    for (uint32_t i = 0; i <= free && !seen; ++i) {
        taken.push_back(MemoryManager::Alloc(100, __FILE__, __LINE__, false));
        seen = taken.back() == element;
    }
    EXPECT_TRUE(seen);
    for (void* p : taken) MemoryManager::Free(p);
}

TEST_F(MemoryManagerTest, FreedElementsComeBackInAscendingOrderWhateverOrderTheyWereFreedIn)
{
    // Each side on a thread of its own, so that no cache holds elements from before: the one
    // that frees gives them back in shuffled order (and its cache to the pool when it ends),
    // the one that allocates after it refills from the depot.
    constexpr int kElements = 512;
    constexpr int kTaken = 256;
    // Holds addresses as integers, because they are compared long after the elements were freed.
    // The joins order access to the vectors, so no lock is needed.
    std::vector<uintptr_t> freed;
    std::thread freer([&] {
        std::vector<void*> elements;
        for (int i = 0; i < kElements; ++i) elements.push_back(MemoryManager::Alloc(200, __FILE__, __LINE__, false));
        // A fixed seed gives the same shuffle order on every run.
        std::shuffle(elements.begin(), elements.end(), std::mt19937(3));
        for (void* element : elements) {
            freed.push_back(reinterpret_cast<uintptr_t>(element));
            MemoryManager::Free(element);
        }
    });
    freer.join();
    std::vector<uintptr_t> taken;
    std::thread taker([&] {
        for (int i = 0; i < kTaken; ++i)
            taken.push_back(reinterpret_cast<uintptr_t>(MemoryManager::Alloc(200, __FILE__, __LINE__, false)));
        for (uintptr_t element : taken) MemoryManager::Free(reinterpret_cast<void*>(element));
    });
    taker.join();
    ASSERT_EQ(taken.size(), size_t(kTaken));
    EXPECT_TRUE(std::is_sorted(taken.begin(), taken.end())) << "made one after the other, they ascend";
    // Sorted for the binary search below. The taken list must stay in allocation order, since that
    // order is what the test checks.
    std::sort(freed.begin(), freed.end());
    const auto reused = std::count_if(taken.begin(), taken.end(), [&](uintptr_t element) {
        return std::binary_search(freed.begin(), freed.end(), element);
    });
    // Asks for at least 128 of the 256, because the pool may hold other free elements whose
    // addresses fall in between.
    EXPECT_GE(reused, kTaken / 2) << "the freed elements are reused";
}

TEST_F(MemoryManagerTest, TraceAppendsEventRecords)
{
    // A record is the tag, a four-byte length in the machine's byte order and the text without a
    // terminator. "spawn 1" takes 4 + 4 + 7 = 15 bytes.
    auto record = [](const std::string& text) {
        std::string bytes = "EVNT";
        const uint32_t length = uint32_t(text.size());
        bytes.append(reinterpret_cast<const char*>(&length), sizeof length);
        return bytes + text;
    };
    const std::string longText(600, 'x');
    // A text of 600 characters is cut to 511, and the length field must give the shortened size or
    // a reader would lose its place.
    const std::string expected = record("spawn 1") + record("spawn 2") + record(std::string(511, 'x'));
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("memory-trace-" + std::to_string(getpid()) + ".bin");
    auto readFile = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

    MemoryManager::TraceEvent("ignored while no file is set");
    // The three records take 15 + 15 + 519 = 549 bytes. A 16-byte buffer fills up in the middle of
    // the sequence, while 65536 bytes hold everything until the file is closed.
    for (size_t bufferBytes : {size_t(0), size_t(16), size_t(65536)}) {
        SCOPED_TRACE("buffer " + std::to_string(bufferBytes));
        // Records are appended, so a file left by the previous round would make the contents too
        // long.
        std::filesystem::remove(path);
        MemoryManager::SetTraceFile(path.c_str(), bufferBytes);
        MemoryManager::TraceEvent("spawn %d", 1);
        MemoryManager::TraceEvent("spawn %d", 2);
        MemoryManager::TraceEvent("%s", longText.c_str());
        if (bufferBytes == 0) {
            EXPECT_EQ(readFile(), expected) << "unbuffered records are written at once";
        }
        // Closing has to write out whatever is still buffered, since the file is read right after.
        MemoryManager::SetTraceFile(nullptr);
        EXPECT_EQ(readFile(), expected);
    }
    MemoryManager::TraceEvent("ignored again");
    EXPECT_EQ(readFile(), expected);
    std::filesystem::remove(path);
}

TEST_F(MemoryManagerTest, ReAllocOfUnknownBlockStops)
{
    // This style runs the test afresh in a new process instead of continuing from a plain fork,
    // which is unreliable once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child process, so pointing g_DebugConsole at a local object does
    // not affect later tests. The console must write to stderr, because that is where the message
    // is looked for.
    EXPECT_DEATH(
        {
            StderrConsole console;
            g_DebugConsole = &console;
            int local = 0;
            MemoryManager_ReAlloc(&local, 64);
        },
        "Why are we reallocing a block that we didn't alloc\\?!");
}

TEST_F(MemoryManagerTest, RefStringLockIsReentrant)
{
    // A lock that did not count its owner's entries would block on the second call. The other
    // thread then shows that two unlocks release it fully; if one entry remained, the join would
    // hang.
    RefString_Lock();
    RefString_Lock();
    RefString_Unlock();
    RefString_Unlock();
    std::thread other([] {
        RefString_Lock();
        RefString_Unlock();
    });
    other.join();
}

} // namespace
