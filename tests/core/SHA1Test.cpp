/*
 * Checks SHA-1 digests against known answers and pins how a context behaves across its life. The
 * usual path is init, updates, final, then reading the digest, which the Digest helper runs with
 * the text cut into chosen pieces. The later tests drive a context by hand to reach misuse and
 * overflow. There the context's corrupted flag is what decides whether final answers 1 or 0.
 */
#include "core/SHA1.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DigestTestSupport.h"

namespace {

std::string Digest(const std::string& text, const std::vector<size_t>& pieces = {})
{
    SHA1Context context;
    SHA1_Init(&context);
    FeedInPieces(text, pieces, [&](const char* data, size_t n) { SHA1_Update(&context, data, int32_t(n)); });
    // Returning a word in place of the digest makes a failed final show up as a readable mismatch
    // in the caller's comparison.
    if (SHA1_Final(&context) != 1) return "corrupted";
    uint8_t digest[20];
    SHA1_Digest(&context, digest);
    return HexText(digest, sizeof digest);
}

} // namespace

TEST(SHA1, TestsOfRfc3174)
{
    struct Case {
        const char* name;
        std::string text;
        const char* digest;
    };
    std::string repeated;
    // The literal is 64 characters, so ten copies make 640 bytes, exactly ten blocks with no
    // partial block before the padding.
    for (int i = 0; i < 10; ++i) repeated += "0123456701234567012345670123456701234567012345670123456701234567";
    const Case cases[] = {
        {"abc", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"a million a", std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {"640 bytes", repeated, "dea356a2cddd90c7a7ecedc5ebb563934f460452"},
        {"empty", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Digest(c.text), c.digest);
    }
}

TEST(SHA1, PaddingLengthsAroundTheBlockEnd)
{
    struct Case {
        size_t length;
        const char* digest;
    };
    // Padding needs at least 9 bytes: one marker byte and an 8-byte length. 55 + 9 = 64 still fits
    // one block, while 56 and 63 spill into a second, and 64 leaves a full block followed by one
    // of padding alone.
    const Case cases[] = {
        {55, "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
        {56, "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
        {63, "03f09f5b158a7a8cdad920bddc29b81c18a551f5"},
        {64, "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(Digest(std::string(c.length, 'a')), c.digest);
    }
}

TEST(SHA1, PiecesGiveTheOneShotDigest)
{
    std::string text;
    // The pattern repeats every 75 characters, not every 64, so neighbouring blocks differ and a
    // block hashed twice or out of order would change the digest.
    for (int i = 0; i < 1000; ++i) text += char('0' + i % 75);
    const std::string oneShot = Digest(text);
    // The sizes hit different block edges: 3 + 61 ends exactly on one, 63 then 2 straddles one,
    // and 65 and 200 are longer than a block.
    const std::vector<size_t> splits[] = {{1}, {3, 61}, {63, 2}, {64}, {65, 7, 200}};
    for (const auto& split : splits) {
        SCOPED_TRACE(testing::PrintToString(split));
        EXPECT_EQ(Digest(text, split), oneShot);
    }
}

TEST(SHA1, UpdateAfterFinalCorrupts)
{
    SHA1Context context;
    SHA1_Init(&context);
    SHA1_Update(&context, "abc", 3);
    ASSERT_EQ(SHA1_Final(&context), 1);
    EXPECT_EQ(SHA1_Final(&context), 1) << "a computed context answers at once";

    SHA1_Update(&context, "d", 1);
    EXPECT_EQ(context.corrupted, 1);
    EXPECT_EQ(SHA1_Final(&context), 0);
    SHA1_Update(&context, "e", 1);
    EXPECT_EQ(SHA1_Final(&context), 0) << "corruption is permanent until the next init";
}

TEST(SHA1, EmptyAndNegativeUpdatesAddNothing)
{
    SHA1Context context;
    SHA1_Init(&context);
    SHA1_Update(&context, "abc", 3);
    SHA1_Update(&context, "xyz", 0);
    SHA1_Update(&context, "xyz", -5);
    ASSERT_EQ(SHA1_Final(&context), 1);
    // A zero-length update after final is not input, so it does not corrupt.
    SHA1_Update(&context, "xyz", 0);
    EXPECT_EQ(context.corrupted, 0);
    uint8_t digest[20];
    SHA1_Digest(&context, digest);
    EXPECT_EQ(HexText(digest, 20), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(SHA1, MessageLengthPastTwoToTheSixtyFourCorrupts)
{
    SHA1Context context;
    SHA1_Init(&context);
    // Eight bytes short of the limit: the eighth byte carries the bit length out of 64 bits.
    context.lengthLow = 0xFFFFFFC0u;
    // Each byte adds 8 bits. Seven bytes take the low word from 0xFFFFFFC0 to 0xFFFFFFF8, which
    // still fits; the next wraps it to zero and carries out of the full high word. The block index
    // therefore ends at 7 + 1 = 8, with the other seven bytes of the second update not taken.
    context.lengthHigh = 0xFFFFFFFFu;
    SHA1_Update(&context, "1234567", 7);
    EXPECT_EQ(context.corrupted, 0);
    SHA1_Update(&context, "89abcdef", 8);
    EXPECT_EQ(context.corrupted, 1);
    EXPECT_EQ(context.blockIndex, 8) << "input stops at the byte that overflowed";
    EXPECT_EQ(SHA1_Final(&context), 0);
}
