/*
 * Puts a CByteBlock behind a value and finds it again through ByteBlock_Of; a block of zero bytes
 * reads as null and 0, just like a value with no block.
 */
#include "script/Bytes.h"

#include "core/ByteBlock.h"
#include "core/RValue.h"

namespace twl {

Value Bytes(size_t size)
{
    Value block = Undefined();
    RValue_MakeObject(block.Raw(), new CByteBlock(size));
    return block;
}

uint8_t* BytesData(const Value& block)
{
    CByteBlock* bytes = ByteBlock_Of(block.Raw());
    return bytes && !bytes->m_bytes.empty() ? bytes->m_bytes.data() : nullptr;
}

size_t BytesSize(const Value& block)
{
    const CByteBlock* bytes = ByteBlock_Of(block.Raw());
    return bytes ? bytes->m_bytes.size() : 0;
}

} // namespace twl
