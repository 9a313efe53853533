#pragma once
// MD5 and SHA-1 of strings and files as lower-case hex, and base64 of a string's bytes.

#include <cstddef>
#include <string>
#include <vector>

#include "core/FunctionTable.h"

// A text's 16-bit units as the unicode digests read them: the low 16 bits of each code point,
// and a second unit (the bits above 16) for code points beyond the basic plane; little-endian.
std::vector<unsigned char> Digest_UnicodeBytes(const char* text);
std::string Digest_MD5Hex(const void* bytes, size_t count);
std::string Digest_SHA1Hex(const void* bytes, size_t count);

TWL_BUILTIN(F_Md5StringUnicode);
TWL_BUILTIN(F_Md5StringUtf8);
TWL_BUILTIN(F_Md5File);
TWL_BUILTIN(F_Sha1StringUnicode);
TWL_BUILTIN(F_Sha1StringUtf8);
TWL_BUILTIN(F_Sha1File);
TWL_BUILTIN(F_Base64Encode);
TWL_BUILTIN(F_Base64Decode);
