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
//
// The payload is read and written through the accessors below, never through the union. Each
// read (As...) asserts in test builds that the value's kind stores that payload (the kinds its
// row of the table names) and compiles to the bare field elsewhere. Each member setter (Set...)
// writes the payload and its kind word, upper bits 0, and leaves the flags alone; unlike the
// RValue_Set... functions further down it releases nothing. An update (Update...) replaces the
// payload of a value already of that kind and keeps the whole kind word. Code that deliberately
// treats the payload as bits (copying a kind it does not look at, hashing, the raw form) says
// so with RawPayload().

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/Assert.h"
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
//
// A holder's text never changes once the holder is made: an owned text is written while the
// holder is built and never after, and a borrowed text stays as it is while it is lent. So the
// text's hash is worked out once, at its first use as a map key, and kept in the holder behind
// the three fields that every reader of a holder knows (text, count, size, in that order); so
// too the member id the text names, once a by-name member access has looked it up.
struct RefString {
    char* m_text;
    int32_t m_refCount;
    int32_t m_size;
    // CRC32_String of the text with bit 32 set once worked out; 0 until then (RefString_TextHash).
    mutable uint64_t m_textHash = 0;
    // The variable id the text names, in the low 32 bits, and the generation of the variable
    // registry it was found in, in the high 32; 0 until asked. Main thread only: the authoring
    // kit's by-name member access (script/Variables.cpp) writes and reads it.
    mutable uint64_t m_memberLink = 0;

    static constexpr int32_t BORROWED = int32_t(0x80000000u);

    RefString* Init(const char* text);
    int32_t Length() const { return m_size & 0x7FFFFFFF; }
    bool IsBorrowed() const { return (m_size & BORROWED) != 0; }
};
static_assert(sizeof(RefString) == 32);
static_assert(offsetof(RefString, m_text) == 0 && offsetof(RefString, m_refCount) == 8 &&
              offsetof(RefString, m_size) == 12);

class RefDynamicArrayOfRValue;

struct RValue {
    // Public for the layout (compiled scripts and the extension interface see these names);
    // core and the library go through the accessors.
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

    // Reads: the kinds each accepts are those that store that payload.
    double AsReal() const;                    // real, bool (bools are the doubles 0 and 1)
    bool AsBool() const;                      // bool: nonzero is true
    int32_t AsInt32() const;                  // int32, ref (the id of a ref)
    int64_t AsInt64() const;                  // int64
    void* AsPtr() const;                      // ptr
    RefString* AsRefString() const;           // string; may be null
    const char* AsString() const;             // string: its text, "" for a null holder or text
    RefDynamicArrayOfRValue* AsArray() const; // array; may be null
    PTObjectBase* AsObject() const;           // object; may be null
    PTObjectBase* AsAccessor() const;         // accessor: the pair or function it holds
    PTObjectBase* AsCollected() const;        // object, accessor or array, as the collector sees it

    // Writes: the payload and its kind; the flags stay.
    void SetReal(double d);
    void SetBool(bool b);
    void SetInt32(int32_t i); // the upper four payload bytes become 0
    void SetRef(int32_t id);  // likewise
    void SetInt64(int64_t i);
    void SetPtr(void* p);
    void SetRefString(RefString* holder);
    void SetArray(RefDynamicArrayOfRValue* array);
    void SetObject(PTObjectBase* object);
    void SetAccessor(PTObjectBase* pair);

    // In place: a new payload for a value of the kinds the matching read accepts; the kind word
    // (a bool stays a bool, upper bits stay) and the rest of the payload stay. For arithmetic,
    // and for the array that copy-on-write puts in the old one's place.
    void UpdateReal(double d);
    void UpdateInt32(int32_t i);
    void UpdateInt64(int64_t i);
    void UpdateArray(RefDynamicArrayOfRValue* array);

    // The eight payload bytes as they are, whatever the kind; kind and flags are untouched.
    int64_t RawPayload() const { return v64; }
    void SetRawPayload(int64_t bits) { v64 = bits; }

private:
    static constexpr uint32_t Bit(RValueKind k) { return 1u << k; }
    // Kinds above 31 (unset) are in no set.
    bool KindIn(uint32_t kinds) const { return Kind() < 32 && ((kinds >> Kind()) & 1) != 0; }
};
static_assert(sizeof(RValue) == 16);
static_assert(alignof(RValue) == 8);
static_assert(__builtin_offsetof(RValue, flags) == 8);
static_assert(__builtin_offsetof(RValue, kind) == 12);
static_assert(std::is_trivially_copyable_v<RValue>);
static_assert(std::endian::native == std::endian::little); // the int32 payload is the low half

// ---- the accessors ----

inline double RValue::AsReal() const
{
    TWL_ASSERT(KindIn(Bit(VALUE_REAL) | Bit(VALUE_BOOL)), "AsReal() of a value that holds no double");
    return val;
}

inline bool RValue::AsBool() const
{
    TWL_ASSERT(KindIn(Bit(VALUE_BOOL)), "AsBool() of a value that is no bool");
    return val != 0.0;
}

inline int32_t RValue::AsInt32() const
{
    TWL_ASSERT(KindIn(Bit(VALUE_INT32) | Bit(VALUE_REF)), "AsInt32() of a value that holds no int32");
    return v32;
}

inline int64_t RValue::AsInt64() const
{
    TWL_ASSERT(KindIn(Bit(VALUE_INT64)), "AsInt64() of a value that is no int64");
    return v64;
}

inline void* RValue::AsPtr() const
{
    TWL_ASSERT(KindIn(Bit(VALUE_PTR)), "AsPtr() of a value that is no ptr");
    return ptr;
}

inline RefString* RValue::AsRefString() const
{
    TWL_ASSERT(KindIn(Bit(VALUE_STRING)), "AsRefString() of a value that is no string");
    return pRefString;
}

inline const char* RValue::AsString() const
{
    const RefString* holder = AsRefString();
    return holder && holder->m_text ? holder->m_text : "";
}

inline RefDynamicArrayOfRValue* RValue::AsArray() const
{
    TWL_ASSERT(KindIn(Bit(VALUE_ARRAY)), "AsArray() of a value that is no array");
    return pArray;
}

inline PTObjectBase* RValue::AsObject() const
{
    TWL_ASSERT(KindIn(Bit(VALUE_OBJECT)), "AsObject() of a value that is no object");
    return pObj;
}

inline PTObjectBase* RValue::AsAccessor() const
{
    TWL_ASSERT(KindIn(Bit(VALUE_ACCESSOR)), "AsAccessor() of a value that is no accessor");
    return pObj;
}

inline PTObjectBase* RValue::AsCollected() const
{
    // An array is a collected object too, at the same address.
    TWL_ASSERT(KindIn(Bit(VALUE_OBJECT) | Bit(VALUE_ACCESSOR) | Bit(VALUE_ARRAY)),
               "AsCollected() of a value that holds no collected object");
    return pObj;
}

inline void RValue::UpdateReal(double d)
{
    TWL_ASSERT(KindIn(Bit(VALUE_REAL) | Bit(VALUE_BOOL)), "UpdateReal() of a value that holds no double");
    val = d;
}

inline void RValue::UpdateInt32(int32_t i)
{
    TWL_ASSERT(KindIn(Bit(VALUE_INT32) | Bit(VALUE_REF)), "UpdateInt32() of a value that holds no int32");
    v32 = i;
}

inline void RValue::UpdateInt64(int64_t i)
{
    TWL_ASSERT(KindIn(Bit(VALUE_INT64)), "UpdateInt64() of a value that is no int64");
    v64 = i;
}

inline void RValue::UpdateArray(RefDynamicArrayOfRValue* array)
{
    TWL_ASSERT(KindIn(Bit(VALUE_ARRAY)), "UpdateArray() of a value that is no array");
    pArray = array;
}

inline void RValue::SetReal(double d)
{
    val = d;
    kind = VALUE_REAL;
}

inline void RValue::SetBool(bool b)
{
    val = b ? 1.0 : 0.0;
    kind = VALUE_BOOL;
}

inline void RValue::SetInt32(int32_t i)
{
    v64 = int64_t(uint32_t(i)); // little-endian: v32 is the low half
    kind = VALUE_INT32;
}

inline void RValue::SetRef(int32_t id)
{
    v64 = int64_t(uint32_t(id));
    kind = VALUE_REF;
}

inline void RValue::SetInt64(int64_t i)
{
    v64 = i;
    kind = VALUE_INT64;
}

inline void RValue::SetPtr(void* p)
{
    ptr = p;
    kind = VALUE_PTR;
}

inline void RValue::SetRefString(RefString* holder)
{
    pRefString = holder;
    kind = VALUE_STRING;
}

inline void RValue::SetArray(RefDynamicArrayOfRValue* array)
{
    pArray = array;
    kind = VALUE_ARRAY;
}

inline void RValue::SetObject(PTObjectBase* object)
{
    pObj = object;
    kind = VALUE_OBJECT;
}

inline void RValue::SetAccessor(PTObjectBase* pair)
{
    pObj = pair;
    kind = VALUE_ACCESSOR;
}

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

// Frees the holder and any text it owns (its last reference has gone).
void RefString_Destroy(RefString* holder);

// Drops one reference; the last one frees the holder and any text it owns. The count is a plain
// integer of the main thread (see RefString), so no lock guards it.
inline void RefString_Release(RefString* holder)
{
    TWL_ASSERT(holder->m_refCount > 0, "a string holder released more often than it was referenced");
    if (--holder->m_refCount == 0) RefString_Destroy(holder);
}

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
    TWL_ASSERT(src->Owns(), "only strings, arrays and objects have references to take");
    switch (src->Kind()) {
    case VALUE_STRING:
        if (RefString* holder = src->AsRefString()) ++holder->m_refCount;
        break;
    case VALUE_ARRAY:
        if (RefDynamicArrayOfRValue* array = src->AsArray()) {
            ++array->m_refCount;
            Array_StampOwner(array);
            GCWriteBarrier(TopGCParent(), array);
        }
        break;
    case VALUE_OBJECT:
        if (PTObjectBase* object = src->AsObject()) GCWriteBarrier(TopGCParent(), object);
        break;
    default:
        break;
    }
    dst->SetRawPayload(src->RawPayload()); // the pointer just referenced; the kind word stays as it is
}

// Copies src into dst, taking the references the copy needs; what dst held is not released
// (a fresh slot, or one the caller has released).
inline void RValue_CopyWithRef(RValue* dst, const RValue* src)
{
    dst->kind = src->kind;
    dst->flags = src->flags;
    if (src->Owns())
        RValue_CopyRef(dst, src);
    else
        dst->SetRawPayload(src->RawPayload()); // a kind that owns nothing is copied as bits
}

// Releases what v owns; kind and flags stay as they were.
inline void RValue_Free(RValue* v)
{
    // Most values released hold a number or nothing: one test, not the switch's three. It is a
    // test of the kind itself (the three that release are 1 to 3), so where the kind is known, as
    // after a copy's own test, the compiler drops it; a mask of the kind word's low bits it could
    // not, and a string's copy and release took five jumps instead of two.
    static_assert(VALUE_ARRAY == VALUE_STRING + 1 && VALUE_PTR == VALUE_STRING + 2);
    if (uint32_t(v->Kind()) - VALUE_STRING > VALUE_PTR - VALUE_STRING) return;
    switch (v->Kind()) {
    case VALUE_STRING:
        if (RefString* holder = v->AsRefString()) RefString_Release(holder);
        v->SetRawPayload(0); // no holder; the kind word stays as it is
        break;
    case VALUE_ARRAY:
        if (RefDynamicArrayOfRValue* array = v->AsArray()) {
            --array->m_refCount;
            Array_StampOwner(array);
        }
        break;
    case VALUE_PTR:
        if ((v->flags & FLAG_OWNS_POINTEE) && v->AsPtr()) delete static_cast<CInstanceBase*>(v->AsPtr());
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
    RValue_CopyWithRef(dst, src);
}

// Assignment that stays safe when src lives inside what dst owns (a = a[0]).
inline RValue* RValue_Assign(RValue* dst, const RValue* src)
{
    if (dst == src) return dst;
    RValue copy;
    std::memcpy(&copy, src, sizeof copy);
    RefDynamicArrayOfRValue* array = copy.Kind() == VALUE_ARRAY ? copy.AsArray() : nullptr;
    if (array) {
        ++array->m_refCount;
        RValue_Free(dst);
        --array->m_refCount;
    } else {
        RValue_Free(dst);
    }
    RValue_CopyWithRef(dst, &copy);
    return dst;
}

// Value makers for fresh values (they release nothing).
inline void RValue_MakeReal(RValue* v, double d)
{
    v->flags = 0;
    v->SetReal(d);
}

inline void RValue_MakeUndefined(RValue* v)
{
    v->SetRawPayload(0);
    v->flags = 0;
    v->kind = VALUE_UNDEFINED;
}

inline void RValue_MakeUnset(RValue* v)
{
    v->SetRawPayload(0);
    v->flags = 0;
    v->kind = VALUE_UNSET;
}

inline void RValue_MakeNull(RValue* v)
{
    v->SetRawPayload(0);
    v->flags = 0;
    v->kind = VALUE_NULL;
}

inline void RValue_MakeBool(RValue* v, bool b)
{
    v->flags = 0;
    v->SetBool(b);
}

inline void RValue_MakeInt32(RValue* v, int32_t i)
{
    v->flags = 0;
    v->SetInt32(i);
}

inline void RValue_MakeInt64(RValue* v, int64_t i)
{
    v->flags = 0;
    v->SetInt64(i);
}

// A pointer value that does not own its pointee.
inline void RValue_MakePtr(RValue* v, void* p)
{
    v->flags = 0;
    v->SetPtr(p);
}

// Object and array values that take no reference (an array's count is the caller's business):
// the caller has just made the object or array, or holds it otherwise. Null for none.
inline void RValue_MakeObject(RValue* v, PTObjectBase* object)
{
    v->flags = 0;
    v->SetObject(object);
}

inline void RValue_MakeArray(RValue* v, RefDynamicArrayOfRValue* array)
{
    v->flags = 0;
    v->SetArray(array);
}

// String values. A null holder, or a holder with a null text, reads as the empty text.
// The Make forms do not release the old content (for fresh values); the Set forms do.
void RValue_MakeStringRef(RValue* v, const char* text); // borrows text: it must outlive v
void RValue_MakeString(RValue* v, const char* text);
void RValue_SetString(RValue* v, const char* text);
// v gets a new holder copied from a record that borrows static text (fixed built-in texts).
void RValue_SetStringHolderCopy(RValue* v, const RefString* holder);
// v (released after) becomes a string of `length` bytes copied from bytes, which need no
// terminator: the text is built once, in its own block. A zero byte among them ends the text
// there, so that a holder's size is always its text's length.
void RValue_SetStringBytes(RValue* v, const char* bytes, size_t length);
// v (released after; it may be a or b) becomes the text of string a followed by that of string
// b; a holder without text reads as empty, and two of them give a holder without text.
void RValue_SetStringConcat(RValue* v, const RValue* a, const RValue* b);
// A new holder of one reference whose text is the first bytes followed by the second, in one
// block (neither may hold a zero byte); a failed copy gives a holder without text.
RefString* RefString_Join(const char* first, size_t firstLength, const char* second, size_t secondLength);

// CRC32_String of the holder's text (0xFFFFFFFF for a null holder or text), worked out at the
// first call and kept in the holder. Holders of other threads are theirs alone, as their counts
// are; the kept word is still read and written whole, so two readers never see half of it.
uint32_t RefString_TextHashSlow(const RefString* holder);
inline uint32_t RefString_TextHash(const RefString* holder)
{
    if (!holder) return 0xFFFFFFFFu;
    const uint64_t kept = std::atomic_ref<uint64_t>(holder->m_textHash).load(std::memory_order_relaxed);
    return kept != 0 ? uint32_t(kept) : RefString_TextHashSlow(holder);
}

// The bytes of a holder's text before its terminator: the recorded size for text the holder
// owns (measured when it was made, and never written since), strlen for borrowed text.
size_t RefString_TextLength(const RefString* holder);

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
