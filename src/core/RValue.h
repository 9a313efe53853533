#pragma once
// RValue: the runner's 16-byte tagged value, with its kinds and the string holder it shares.
//
// Layout (fixed: compiled scripts, saved games and the extension interface depend on it):
//
//   offset  width  field
//   0       8      payload: double (real, bool) | i32 in the low 4 bytes (int32, ref) |
//                  i64 (int64) | pointer (ptr, RefString, array, object)
//   8       4      flags: member attributes 1 enumerable, 2 configurable, 4 writable;
//                  8 on a ptr value: the value owns its pointee
//   12      4      kind word: low 24 bits are the kind (0xFFFFFF unset); upper 8 bits are
//                  written 0 and masked off when read
//
// Invariant: only strings (1), arrays (2) and objects (6) hold references, so the ownership
// test is one bit test of 0x46 against the kind's low five bits; unset (low bits 31) owns
// nothing.

#include <cassert>
#include <cstdint>
#include <cstring>

#include "core/ObjectBase.h"

enum RValueKind : uint32_t {
    VALUE_REAL = 0,
    VALUE_STRING = 1,
    VALUE_ARRAY = 2,
    VALUE_PTR = 3,
    VALUE_VEC3 = 4,
    VALUE_UNDEFINED = 5,
    VALUE_OBJECT = 6,
    VALUE_INT32 = 7,
    VALUE_VEC4 = 8,
    VALUE_VEC44 = 9,
    VALUE_INT64 = 10,
    VALUE_ACCESSOR = 11,
    VALUE_NULL = 12,
    VALUE_BOOL = 13,
    VALUE_ITERATOR = 14,
    VALUE_REF = 15,
    VALUE_UNSET = 0x00FFFFFF,
};

constexpr uint32_t KIND_MASK = 0x00FFFFFF;
constexpr uint32_t OWNING_KINDS_MASK = 0x46;
constexpr uint32_t FLAG_OWNS_POINTEE = 8;
constexpr uint32_t MEMBER_ATTRIBUTES_DEFAULT = 7;

// A reference-counted string holder. Bit 31 of size marks text the holder borrows.
// String and array reference counts are plain integers that only the main thread changes: the
// collector thread hands every string and array it would release back to the main thread
// (core/GCThread.h), so the inline copy and release paths need no atomic operation.
struct RefString {
    char* m_text;
    int32_t m_refCount;
    int32_t m_size;

    static constexpr int32_t BORROWED = int32_t(0x80000000u);

    RefString* Init(const char* text);
    int32_t Length() const { return m_size & 0x7FFFFFFF; }
    bool IsBorrowed() const { return (m_size & BORROWED) != 0; }
};
static_assert(sizeof(RefString) == 16);

class RefDynamicArrayOfRValue;

struct RValue {
    union {
        double val;
        int32_t v32;
        int64_t v64;
        void* ptr;
        RefString* pRefString;
        RefDynamicArrayOfRValue* pArray;
        PTObjectBase* pObj;
    };
    uint32_t flags;
    uint32_t kind;

    RValueKind Kind() const { return RValueKind(kind & KIND_MASK); }
    bool Owns() const { return ((OWNING_KINDS_MASK >> (kind & 0x1F)) & 1) != 0; }
};
static_assert(sizeof(RValue) == 16);
static_assert(alignof(RValue) == 8);
static_assert(__builtin_offsetof(RValue, flags) == 8);
static_assert(__builtin_offsetof(RValue, kind) == 12);

// The self of the running compiled function; new arrays take it as their owner.
extern PTObjectBase* CurrentSelf;

// The array fields that the inline copy and release paths touch; the rest of the array lives
// with the array operations (core/Array.h). The reference count only decides copy-on-write:
// arrays are collected objects, and the collector deletes a dead array only after every dead
// object's values are released, so a release never reaches a deleted array.
class RefDynamicArrayOfRValue : public PTObjectBase {
public:
    RefDynamicArrayOfRValue() { m_kind = OBJECT_KIND_ARRAY; }
    ~RefDynamicArrayOfRValue() override;
    RefDynamicArrayOfRValue(const RefDynamicArrayOfRValue&) = delete;
    RefDynamicArrayOfRValue& operator=(const RefDynamicArrayOfRValue&) = delete;

    // Also queues every element.
    bool Mark(uint32_t* bitmap, int32_t capacity) override;
    // A direct free (FreeObject): releases the elements and deletes the array.
    void Free(bool keepSmallMap) override;

    int32_t m_refCount = 1;
    uint32_t m_arrayFlags = 0;
    RValue* m_items = nullptr;
    PTObjectBase* m_owner = nullptr;
    int32_t m_length = 0;

    static constexpr uint32_t IMMUTABLE = 1;
};

// Drops one reference under the string lock; the last one frees the holder and any text it owns.
void RefString_Release(RefString* holder);

inline void Array_StampOwner(RefDynamicArrayOfRValue* array)
{
    if (array->m_owner == nullptr) array->m_owner = CurrentSelf;
}

void GCWriteBarrier(PTObjectBase* parent, PTObjectBase* child);
PTObjectBase* TopGCParent();

// Takes the references a copy of src's payload needs and stores the payload in dst. Only for
// strings, arrays and objects; kind and flags are the caller's business.
inline void RValue_CopyRef(RValue* dst, const RValue* src)
{
    switch (src->Kind()) {
    case VALUE_STRING:
        if (src->pRefString) ++src->pRefString->m_refCount;
        dst->pRefString = src->pRefString;
        break;
    case VALUE_ARRAY:
        dst->pArray = src->pArray;
        if (src->pArray) {
            ++src->pArray->m_refCount;
            Array_StampOwner(src->pArray);
            GCWriteBarrier(TopGCParent(), src->pArray);
        }
        break;
    case VALUE_OBJECT:
        dst->pObj = src->pObj;
        if (src->pObj) GCWriteBarrier(TopGCParent(), src->pObj);
        break;
    default:
        break;
    }
}

// Releases what v owns; kind and flags stay as they were.
inline void RValue_Free(RValue* v)
{
    switch (v->Kind()) {
    case VALUE_STRING:
        if (v->pRefString) RefString_Release(v->pRefString);
        v->pRefString = nullptr;
        break;
    case VALUE_ARRAY:
        if (v->pArray) {
            --v->pArray->m_refCount;
            Array_StampOwner(v->pArray);
        }
        break;
    case VALUE_PTR:
        if ((v->flags & FLAG_OWNS_POINTEE) && v->ptr) delete static_cast<CInstanceBase*>(v->ptr);
        break;
    default:
        break;
    }
}

inline void RValue_Copy(RValue* dst, const RValue* src)
{
    // Copying a value onto itself would release the payload before taking it again.
    if (dst == src) return;
    if (dst->Owns() || dst->Kind() == VALUE_PTR) RValue_Free(dst);
    dst->kind = src->kind;
    dst->flags = src->flags;
    if (src->Owns())
        RValue_CopyRef(dst, src);
    else
        dst->v64 = src->v64;
}

// Assignment that stays safe when src lives inside what dst owns (a = a[0]).
inline RValue* RValue_Assign(RValue* dst, const RValue* src)
{
    if (dst == src) return dst;
    RValue copy;
    std::memcpy(&copy, src, sizeof copy);
    if (copy.Kind() == VALUE_ARRAY && copy.pArray) {
        ++copy.pArray->m_refCount;
        RValue_Free(dst);
        --copy.pArray->m_refCount;
    } else {
        RValue_Free(dst);
    }
    dst->kind = copy.kind;
    dst->flags = copy.flags;
    if (copy.Owns())
        RValue_CopyRef(dst, &copy);
    else
        dst->v64 = copy.v64;
    return dst;
}

// Value makers for fresh values (they release nothing).
inline void RValue_MakeReal(RValue* v, double d)
{
    v->val = d;
    v->flags = 0;
    v->kind = VALUE_REAL;
}

inline void RValue_MakeUndefined(RValue* v)
{
    v->v64 = 0;
    v->flags = 0;
    v->kind = VALUE_UNDEFINED;
}

inline void RValue_MakeUnset(RValue* v)
{
    v->v64 = 0;
    v->flags = 0;
    v->kind = VALUE_UNSET;
}

inline void RValue_MakeBool(RValue* v, bool b)
{
    v->val = b ? 1.0 : 0.0;
    v->flags = 0;
    v->kind = VALUE_BOOL;
}

inline void RValue_MakeInt32(RValue* v, int32_t i)
{
    v->v64 = 0;
    v->v32 = i;
    v->flags = 0;
    v->kind = VALUE_INT32;
}

inline void RValue_MakeInt64(RValue* v, int64_t i)
{
    v->v64 = i;
    v->flags = 0;
    v->kind = VALUE_INT64;
}

// A pointer value that does not own its pointee.
inline void RValue_MakePtr(RValue* v, void* p)
{
    v->ptr = p;
    v->flags = 0;
    v->kind = VALUE_PTR;
}

// String values. A null holder, or a holder with a null text, reads as the empty text.
// The Make forms do not release the old content (for fresh values); the Set forms do.
void RValue_MakeStringRef(RValue* v, const char* text); // borrows text: it must outlive v
void RValue_MakeString(RValue* v, const char* text);
void RValue_SetString(RValue* v, const char* text);
// v gets a new holder copied from a record that borrows static text (fixed built-in texts).
void RValue_SetStringHolderCopy(RValue* v, const RefString* holder);

// Texts allocated through the memory manager (free with MemoryManager::Free); null for null.
char* PTStrDup(const char* text);
char* String_Concat(const char* a, const char* b);

// The one shared empty text, for readers of a missing string.
const char* EmptyString_Get();

// The name scripts see for the value's kind ("number", "string", "struct", "method", ...).
const char* RValue_KindName(const RValue* v);

// The saved-game form of a value. Reading raises a runtime error on truncated or corrupt data
// and then leaves v undefined; the flags of v are kept, except that a value read from data
// never owns a pointee.
class IBuffer;
void RValue_WriteToBuffer(const RValue* v, IBuffer* buffer);
void RValue_ReadFromBuffer(RValue* v, IBuffer* buffer);
int32_t Buffer_ReadInt32(IBuffer* buffer);
