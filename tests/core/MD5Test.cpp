/*
 * Checks the MD5 digest against known texts, at the lengths where padding spills into another
 * block, and for input that arrives in pieces. The tests compare lower-case hex text, mostly
 * through one helper that runs a context through init, updates and final in that order.
 */
#include "core/MD5.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DigestTestSupport.h"

namespace {

// Uses a fresh context for each call, so no state passes between cases; the digest may be read
// only after MD5_Final has filled it.
std::string Digest(const std::string& text, const std::vector<size_t>& pieces = {})
{
    MD5Context context;
    MD5_Init(&context);
    FeedInPieces(text, pieces, [&](const char* data, size_t n) { MD5_Update(&context, data, uint32_t(n)); });
    MD5_Final(&context);
    return HexText(context.digest, sizeof context.digest);
}

} // namespace

TEST(MD5, TestSuiteOfRfc1321)
{
    struct Case {
        const char* text;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Digest(c.text), c.digest);
    }
}

TEST(MD5, PaddingLengthsAroundTheBlockEnd)
{
    // Up to 55 bytes the bit count fits the last block; from 56 on it needs an extra one.
    struct Case {
        size_t length;
        const char* digest;
    };
    // Padding takes one marker byte and an 8-byte count: 55 + 9 = 64 fills one block exactly,
    // while 56 + 9 = 65 spills into a second.
    const Case cases[] = {
        {55, "ef1772b6dff9a122358552954ad0df65"},
        {56, "3b0c8ac703f828b04c6c197006d17218"},
        {63, "b06521f39153d618550606be297466d5"},
        {64, "014842d480b571495a4a0363793f7367"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(Digest(std::string(c.length, 'a')), c.digest);
    }
}

TEST(MD5, PiecesGiveTheOneShotDigest)
{
    std::string text;
    // The text repeats every 75 characters, not every 64, so neighbouring blocks differ and a
    // block that is skipped or hashed twice changes the digest.
    for (int i = 0; i < 1000; ++i) text += char('0' + i % 75);
    const std::string oneShot = Digest(text);
    // Odd sizes land the piece ends all over the 64-byte blocks.
    const std::vector<size_t> splits[] = {{1}, {3, 61}, {63, 2}, {64}, {65, 7, 200}};
    for (const auto& split : splits) {
        SCOPED_TRACE(testing::PrintToString(split));
        EXPECT_EQ(Digest(text, split), oneShot);
    }
}

TEST(MD5, UpdateWithNothingChangesNothing)
{
    MD5Context context;
    MD5_Init(&context);
    // A null pointer is accepted when the length is 0, both before and after real data, and the
    // result stays that of "abc".
    MD5_Update(&context, nullptr, 0);
    MD5_Update(&context, "abc", 3);
    MD5_Update(&context, "", 0);
    MD5_Final(&context);
    EXPECT_EQ(HexText(context.digest, 16), "900150983cd24fb0d6963f7d28e17f72");
}
