#include "core/ByteBlock.h"

#include "core/ObjectTable.h"
#include "core/RValue.h"

namespace {

constexpr const char* kByteBlockClass = "ByteBlock";

} // namespace

CByteBlock::CByteBlock(size_t size) : m_bytes(size, 0)
{
    ObjectTable_Enter(this);
    // Kind 7, the kind of the collected objects a subsystem owns: freeing one deletes it (a
    // struct's kind would be parked for reuse).
    m_kind = OBJECT_KIND_CONTAINER;
    PTObjectBase_MakePlainObject(this);
    m_className = kByteBlockClass;
}

CByteBlock* ByteBlock_Of(const RValue* value)
{
    if (value->Kind() != VALUE_OBJECT) return nullptr;
    PTObjectBase* object = value->AsObject();
    // The class name is the block's own text, which no other object carries.
    if (object == nullptr || object->m_className != kByteBlockClass) return nullptr;
    return static_cast<CByteBlock*>(object);
}
