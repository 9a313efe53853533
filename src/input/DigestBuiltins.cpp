/*
 * Computes hex digests and base64 for scripts. The digest built-ins pair one of three input
 * readers (UTF-8 bytes, 16-bit units, a whole file) with one of two hash functions passed as a
 * HexDigest pointer, so both algorithms treat the same input alike. The base64 pair works on the
 * string's bytes directly.
 */
#include "input/DigestBuiltins.h"

#include <cstdio>
#include <cstring>

#include "core/ArgumentGetters.h"
#include "core/Base64.h"
#include "core/MD5.h"
#include "core/RValue.h"
#include "core/SHA1.h"
#include "lib/LoadSave.h"
#include "lib/Utf8.h"

namespace {

using HexDigest = std::string (*)(const void* bytes, size_t count);

// Hashes the string's bytes as they stand, without the terminating zero.
void DigestUtf8(RValue* result, const RValue* args, HexDigest digest)
{
    const char* text = PTGetString(args, 0);
    RValue_MakeString(result, digest(text, std::strlen(text)).c_str());
}

void DigestUnicode(RValue* result, const RValue* args, HexDigest digest)
{
    const std::vector<unsigned char> bytes = Digest_UnicodeBytes(PTGetString(args, 0));
    RValue_MakeString(result, digest(bytes.data(), bytes.size()).c_str());
}

// The save area's file first, then the game's; a file in neither digests to "".
void DigestFile(RValue* result, const RValue* args, HexDigest digest)
{
    int64_t size = 0;
    const LoadSaveBlock block(LoadSave_ReadSaveOrBundleFile(PTGetString(args, 0), &size));
    RValue_MakeString(result, block ? digest(block.get(), size_t(size)).c_str() : "");
}

} // namespace

// Code points above 0xFFFF are split by plain shifting, not into UTF-16 surrogates: U+1F600 gives
// the units F600 and 0001, bytes 00 F6 01 00, while "A" gives 41 00. Changing this would change
// the digests of such texts.
std::vector<unsigned char> Digest_UnicodeBytes(const char* text)
{
    std::vector<unsigned char> bytes;
    const auto unit = [&bytes](uint32_t value) {
        bytes.push_back(uint8_t(value & 0xFF));
        bytes.push_back(uint8_t((value >> 8) & 0xFF));
    };
    // The extractor advances the pointer; a code of 0 marks the end of the text.
    for (uint32_t c = utf8_extract_char(&text); c != 0; c = utf8_extract_char(&text)) {
        unit(c & 0xFFFF);
        if (c > 0xFFFF) unit(c >> 16);
    }
    return bytes;
}

std::string Digest_MD5Hex(const void* bytes, size_t count)
{
    MD5Context context;
    MD5_Init(&context);
    const auto* cursor = static_cast<const uint8_t*>(bytes);
    // Fed in pieces so a file beyond 4 GB cannot wrap the count.
    for (size_t done = 0; done < count;) {
        const uint32_t piece = uint32_t(std::min<size_t>(count - done, 1u << 20));
        MD5_Update(&context, cursor + done, piece);
        done += piece;
    }
    MD5_Final(&context);
    char hex[33];
    // Each call writes two digits and a terminator, which the next call overwrites; the last
    // terminator lands in the 33rd byte.
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", context.digest[i]);
    return hex;
}

std::string Digest_SHA1Hex(const void* bytes, size_t count)
{
    SHA1Context context;
    SHA1_Init(&context);
    const auto* cursor = static_cast<const uint8_t*>(bytes);
    for (size_t done = 0; done < count;) {
        // The update call takes a signed 32-bit count, so pieces of at most 1 MiB keep any size in
        // range.
        const int32_t piece = int32_t(std::min<size_t>(count - done, 1u << 20));
        SHA1_Update(&context, cursor + done, piece);
        done += size_t(piece);
    }
    // A digest that cannot be finished yields an empty string instead of hex.
    if (SHA1_Final(&context) == 0) return {};
    uint8_t digest[20];
    SHA1_Digest(&context, digest);
    char hex[41];
    for (int i = 0; i < 20; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

TWL_BUILTIN(F_Md5StringUnicode)
{
    DigestUnicode(result, args, Digest_MD5Hex);
}

TWL_BUILTIN(F_Md5StringUtf8)
{
    DigestUtf8(result, args, Digest_MD5Hex);
}

TWL_BUILTIN(F_Md5File)
{
    DigestFile(result, args, Digest_MD5Hex);
}

TWL_BUILTIN(F_Sha1StringUnicode)
{
    DigestUnicode(result, args, Digest_SHA1Hex);
}

TWL_BUILTIN(F_Sha1StringUtf8)
{
    DigestUtf8(result, args, Digest_SHA1Hex);
}

TWL_BUILTIN(F_Sha1File)
{
    DigestFile(result, args, Digest_SHA1Hex);
}

TWL_BUILTIN(F_Base64Encode)
{
    const char* text = PTGetString(args, 0);
    const int count = int(std::strlen(text));
    // Every started group of three bytes becomes four characters, plus one for the terminator: 5
    // bytes need 4 * 2 + 1 = 9.
    std::string encoded(size_t(4 * ((count + 2) / 3) + 1), '\0');
    base64_encode(text, count, encoded.data(), int(encoded.size()));
    // Going through c_str() stops at the terminator, so the spare byte does not end up in the
    // result.
    RValue_MakeString(result, encoded.c_str());
}

// The decoded bytes up to the first zero byte: the result is a text.
TWL_BUILTIN(F_Base64Decode)
{
    const char* text = PTGetString(args, 0);
    // The buffer starts as zeros and is one byte longer than the decoded size, leaving room for a
    // terminator.
    std::string decoded(size_t(base64_decoded_size(text) + 1), '\0');
    base64_decode(text, decoded.data(), int(decoded.size()), true);
    RValue_MakeString(result, decoded.c_str());
}
