#pragma once
// CByteBlock: a block of plain bytes that the collector owns (object kind 7): a plain object of
// class "ByteBlock" to scripts, with no members of its own, whose bytes compiled code reads and writes through the
// kit (script/Bytes.h) while a value holds it. It holds no values, so the collector marks nothing
// through it; freeing it, on either thread, frees the bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/SelfDeletingObject.h"

struct RValue;

class CByteBlock : public SelfDeletingObject {
public:
    // Registered, a plain struct of class "ByteBlock", its bytes zero.
    explicit CByteBlock(size_t size);

    std::vector<uint8_t> m_bytes;
};

// The block the value holds, or null for any other value.
CByteBlock* ByteBlock_Of(const RValue* value);
