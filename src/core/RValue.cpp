#include "core/RValue.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <unordered_set>
#include <vector>

#include "core/Array.h"
#include "core/CRC32.h"
#include "core/Error.h"
#include "core/IBuffer.h"
#include "core/MemoryManager.h"

// The buffer form is walked with an explicit stack rather than recursion, so that neither a
// deeply nested array nor a crafted saved game can exhaust the C++ stack. The writer refuses an
// array that contains itself (it would never end); the reader bounds every array length by the
// bytes left in the buffer, so corrupt data cannot ask for a huge allocation, and on any failure
// it deletes the arrays it made (nothing else can see them yet) and leaves the value undefined.

PTObjectBase* CurrentSelf = nullptr;

namespace {

constexpr const char* kKindNames[] = {
    "number", "string", "array", "ptr",      "vec3", "undefined", "struct",   "int32",
    "vec4",   "vec44",  "int64", "accessor", "null", "bool",      "iterator", "ref",
};
static_assert(std::size(kKindNames) == VALUE_REF + 1);

const char s_emptyString[] = "";

// The smallest buffer form of a value: its kind word alone.
constexpr int64_t kMinItemBytes = 4;

RefString* NewHolder()
{
    return static_cast<RefString*>(MemoryManager::Alloc(sizeof(RefString), __FILE__, __LINE__, false));
}

void SetHolder(RValue* v, RefString* holder)
{
    v->flags = 0;
    v->SetRefString(holder);
}

char* InlineText(RefString* holder)
{
    return reinterpret_cast<char*>(holder + 1);
}

// A holder owning a text of `length` bytes in the same block, right behind it: one allocation
// and one free per string, and the text is read from the line the holder is on. The text is left
// for the caller to write, terminator included. Null when the text is too long for a holder or
// memory ran out (the failure handler has reported it).
RefString* NewHolderWithText(size_t length)
{
    if (length > size_t(INT32_MAX)) return nullptr;
    auto* holder = static_cast<RefString*>(
        MemoryManager::Alloc(sizeof(RefString) + length + 1, __FILE__, __LINE__, false));
    if (!holder) return nullptr;
    holder->m_text = InlineText(holder);
    holder->m_refCount = 1;
    holder->m_size = int32_t(length);
    holder->m_textHash = 0;
    holder->m_memberLink = 0;
    return holder;
}

// A holder of a copy of text (null: a holder without text); null when memory ran out.
RefString* NewHolderOf(const char* text)
{
    if (!text) {
        RefString* holder = NewHolder();
        if (holder) *holder = RefString{nullptr, 1, 0};
        return holder;
    }
    const size_t length = std::strlen(text);
    RefString* holder = NewHolderWithText(length);
    if (holder) std::memcpy(holder->m_text, text, length + 1);
    return holder;
}

struct MemoryManagerFree {
    void operator()(char* p) const { MemoryManager::Free(p); }
};
using ManagedText = std::unique_ptr<char, MemoryManagerFree>;

// An array whose elements are still being written or read.
struct OpenArray {
    RefDynamicArrayOfRValue* array;
    int32_t next;
};

// The next element to write or read; arrays whose elements are all done are closed on the way.
template <class OnClose>
RValue* NextElement(std::vector<OpenArray>& open, OnClose onClose)
{
    while (!open.empty()) {
        OpenArray& top = open.back();
        if (top.next < top.array->m_length) return &top.array->m_items[top.next++];
        onClose(top.array);
        open.pop_back();
    }
    return nullptr;
}

// The arrays open in a write: exactly the arrays that contain the value being written.
struct WritePath {
    std::vector<OpenArray> open;
    std::unordered_set<const RefDynamicArrayOfRValue*> members;
};

void WriteItem(IBuffer* buffer, int dataType, const RValue& item)
{
    buffer->Write(dataType, &item);
}

void WriteInt(IBuffer* buffer, int dataType, int64_t number)
{
    RValue item;
    RValue_MakeInt64(&item, number);
    WriteItem(buffer, dataType, item);
}

// False when the value cannot be written (the raise returned); writing stops there.
bool WriteOne(IBuffer* buffer, const RValue* v, WritePath& path)
{
    WriteInt(buffer, BUFFER_U32, v->kind);
    RValue item;
    switch (v->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        RValue_MakeReal(&item, v->AsReal());
        WriteItem(buffer, BUFFER_F64, item);
        break;
    case VALUE_STRING:
        if (v->AsRefString() && v->AsRefString()->m_text) {
            WriteItem(buffer, BUFFER_STRING, *v);
        } else {
            // A missing text is stored as the one-character text "\x04".
            static char s_missingText[] = "\x04";
            RefString missing = {s_missingText, 1, 1 | RefString::BORROWED};
            item.flags = 0;
            item.SetRefString(&missing);
            WriteItem(buffer, BUFFER_STRING, item);
        }
        break;
    case VALUE_ARRAY: {
        RefDynamicArrayOfRValue* array = v->AsArray();
        // A missing array is stored as an empty one: the reader always expects a length.
        WriteInt(buffer, BUFFER_S32, array ? array->m_length : 0);
        if (!array || array->m_length == 0) break;
        if (!path.members.insert(array).second) {
            Error_RaiseMessage("Unable to write value to buffer: an array contains itself");
            return false;
        }
        path.open.push_back({array, 0});
        break;
    }
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF:
        WriteInt(buffer, BUFFER_U64, v->RawPayload()); // a pointer as its address
        break;
    case VALUE_INT32:
        WriteInt(buffer, BUFFER_S32, v->AsInt32());
        break;
    default:
        break;
    }
    return true;
}

// Unwinds a read before the failure is raised, so that the partly read values are gone first.
// A null message means the failure has been raised already.
struct ReadFailure {
    char message[96];
};

[[noreturn]] void FailRead(const char* format, ...) __attribute__((format(printf, 1, 2)));
void FailRead(const char* format, ...)
{
    ReadFailure failure;
    va_list args;
    va_start(args, format);
    std::vsnprintf(failure.message, sizeof failure.message, format, args);
    va_end(args);
    throw failure;
}

RValue ReadItem(IBuffer* buffer, int dataType, RValueKind expected)
{
    RValue item;
    RValue_MakeUnset(&item);
    int status = buffer->Read(dataType, &item);
    if (status != 0 || item.Kind() != expected) {
        RValue_Free(&item);
        FailRead("Unable to read value from buffer: unexpected end of data");
    }
    return item;
}

int32_t ReadInt32(IBuffer* buffer)
{
    return ReadItem(buffer, BUFFER_S32, VALUE_INT32).AsInt32();
}

void ReadOne(IBuffer* buffer, RValue* slot, std::vector<OpenArray>& open, std::vector<RefDynamicArrayOfRValue*>& made)
{
    uint32_t kind = uint32_t(ReadInt32(buffer)) & KIND_MASK;
    switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
        slot->SetReal(ReadItem(buffer, BUFFER_F64, VALUE_REAL).AsReal());
        break;
    case VALUE_STRING: {
        ManagedText text(buffer->ReadString());
        if (!text) FailRead("Unable to read value from buffer: unexpected end of data");
        uint32_t flags = slot->flags;
        RValue_MakeString(slot, text.get());
        slot->flags = flags;
        return;
    }
    case VALUE_ARRAY: {
        // Room first, so that the new array is recorded for cleanup the moment it exists.
        if (made.size() == made.capacity()) made.reserve(made.size() * 2 + 16);
        RefDynamicArrayOfRValue* array = Array_Create();
        made.push_back(array);
        slot->SetArray(array);
        int32_t length = ReadInt32(buffer);
        if (length < 0 || length > buffer->BytesLeft() / kMinItemBytes)
            FailRead("Unable to read value from buffer: invalid array length %d", length);
        // A failed growth has raised already (and returned, errors being suppressed).
        if (!Array_Grow(array, length)) throw ReadFailure{};
        if (length > 0) open.push_back({array, 0});
        return;
    }
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF:
        slot->SetRawPayload(ReadItem(buffer, BUFFER_U64, VALUE_INT64).AsInt64()); // the kind follows
        break;
    case VALUE_INT32:
        slot->SetInt32(ReadItem(buffer, BUFFER_S32, VALUE_INT32).AsInt32());
        break;
    default:
        slot->SetRawPayload(0);
        break;
    }
    slot->kind = kind; // a bool read as a real, a pointer or ref as an int64, becomes itself
}

} // namespace

RefString* RefString::Init(const char* text)
{
    // One pass over the text: its length sizes the copy and is the holder's size.
    const size_t length = text ? std::strlen(text) : 0;
    m_text = text ? static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false)) : nullptr;
    if (m_text) std::memcpy(m_text, text, length + 1);
    m_size = m_text ? int32_t(length) : 0;
    m_refCount = 1;
    m_textHash = 0;
    m_memberLink = 0;
    return this;
}

uint32_t RefString_TextHashSlow(const RefString* holder)
{
    const uint32_t hash = CRC32_String(holder->m_text);
    std::atomic_ref<uint64_t>(holder->m_textHash).store(uint64_t(1) << 32 | hash, std::memory_order_relaxed);
    return hash;
}

void RefString_Destroy(RefString* holder)
{
    // A text made with its holder lies right behind it and goes with the holder's block.
    if (holder->m_text && !holder->IsBorrowed() && holder->m_text != InlineText(holder))
        MemoryManager::Free(holder->m_text);
    MemoryManager::Free(holder);
}

void RValue_MakeStringRef(RValue* v, const char* text)
{
    RefString* holder = NewHolder();
    if (holder) {
        holder->m_text = const_cast<char*>(text);
        holder->m_refCount = 1;
        holder->m_size = (text ? int32_t(std::strlen(text)) : 0) | RefString::BORROWED;
        holder->m_textHash = 0;
        holder->m_memberLink = 0;
    }
    SetHolder(v, holder);
}

void RValue_MakeString(RValue* v, const char* text)
{
    SetHolder(v, NewHolderOf(text));
}

void RValue_SetString(RValue* v, const char* text)
{
    // The new holder is made before v is released: text may be v's own text.
    RefString* holder = NewHolderOf(text);
    RValue_Free(v);
    SetHolder(v, holder);
}

void RValue_SetStringHolderCopy(RValue* v, const RefString* holder)
{
    RefString* copy = nullptr;
    if (holder) {
        TWL_ASSERT(holder->IsBorrowed(), "a copied holder must not own its text");
        copy = NewHolder();
        if (copy) {
            *copy = *holder;
            copy->m_refCount = 1; // v is the only holder of the new record
        }
    }
    RValue_Free(v);
    SetHolder(v, copy);
}

namespace {

// A holder that owns a text of `length` bytes, made from up to two pieces; null when memory ran
// out (the failure handler has reported it).
RefString* MakeJoined(const char* first, size_t firstLength, const char* second, size_t secondLength)
{
    RefString* holder = NewHolderWithText(firstLength + secondLength);
    if (!holder) return nullptr;
    if (firstLength) std::memcpy(holder->m_text, first, firstLength);
    if (secondLength) std::memcpy(holder->m_text + firstLength, second, secondLength);
    holder->m_text[firstLength + secondLength] = '\0';
    return holder;
}

} // namespace

void RValue_SetStringBytes(RValue* v, const char* bytes, size_t length)
{
    // Most texts made here are short, where a plain scan costs less than the call to memchr.
    constexpr size_t kShort = 32;
    if (length <= kShort) {
        length = size_t(std::find(bytes, bytes + length, '\0') - bytes);
    } else if (const void* zero = std::memchr(bytes, 0, length)) {
        length = size_t(static_cast<const char*>(zero) - bytes);
    }
    RefString* holder = RefString_Join(bytes, length, nullptr, 0);
    RValue_Free(v);
    SetHolder(v, holder);
}

RefString* RefString_Join(const char* first, size_t firstLength, const char* second, size_t secondLength)
{
    RefString* holder = MakeJoined(first, firstLength, second, secondLength);
    if (!holder) {
        // What a failed copy of the text always gave: a holder without text.
        holder = NewHolder();
        if (holder) holder->Init(nullptr);
    }
    return holder;
}

void RValue_SetStringConcat(RValue* v, const RValue* a, const RValue* b)
{
    const RefString* first = a->AsRefString();
    const RefString* second = b->AsRefString();
    const char* firstText = first ? first->m_text : nullptr;
    const char* secondText = second ? second->m_text : nullptr;
    if (!firstText && !secondText) {
        RValue_SetString(v, nullptr);
        return;
    }
    const size_t firstLength = firstText ? RefString_TextLength(first) : 0;
    const size_t secondLength = secondText ? RefString_TextLength(second) : 0;
    RefString* holder = RefString_Join(firstText, firstLength, secondText, secondLength);
    RValue_Free(v);
    SetHolder(v, holder);
}

size_t RefString_TextLength(const RefString* holder)
{
    if (!holder || !holder->m_text) return 0;
    return holder->IsBorrowed() ? std::strlen(holder->m_text) : size_t(holder->Length());
}

char* PTStrDup(const char* text)
{
    if (!text) return nullptr;
    size_t bytes = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, false));
    if (copy) std::memcpy(copy, text, bytes);
    return copy;
}

char* String_Concat(const char* a, const char* b)
{
    if (!a) return PTStrDup(b);
    if (!b) return PTStrDup(a);
    size_t lengthA = std::strlen(a);
    size_t bytesB = std::strlen(b) + 1;
    auto* joined = static_cast<char*>(MemoryManager::Alloc(lengthA + bytesB, __FILE__, __LINE__, false));
    if (joined) {
        std::memcpy(joined, a, lengthA);
        std::memcpy(joined + lengthA, b, bytesB);
    }
    return joined;
}

const char* EmptyString_Get()
{
    return s_emptyString;
}

const char* RValue_KindName(const RValue* v)
{
    RValueKind kind = v->Kind();
    if (kind == VALUE_OBJECT && v->AsObject() && v->AsObject()->m_kind == OBJECT_KIND_SCRIPTREF) return "method";
    if (kind < std::size(kKindNames)) return kKindNames[kind];
    if (kind == VALUE_UNSET) return "unset";
    return "unknown";
}

void RValue_WriteToBuffer(const RValue* v, IBuffer* buffer)
{
    WritePath path;
    auto close = [&path](const RefDynamicArrayOfRValue* array) { path.members.erase(array); };
    for (const RValue* item = v; item; item = NextElement(path.open, close))
        if (!WriteOne(buffer, item, path)) return;
}

void RValue_ReadFromBuffer(RValue* v, IBuffer* buffer)
{
    std::vector<OpenArray> open;
    std::vector<RefDynamicArrayOfRValue*> made; // parents before children
    // Deleting in creation order releases each array's elements while the arrays they hold
    // still exist.
    auto abandon = [&] {
        if (v->Kind() != VALUE_ARRAY) RValue_Free(v);
        for (RefDynamicArrayOfRValue* array : made) delete array;
        v->SetRawPayload(0);
        v->kind = VALUE_UNDEFINED;
    };
    v->SetRawPayload(0);
    v->flags &= ~FLAG_OWNS_POINTEE;
    try {
        auto close = [](const RefDynamicArrayOfRValue*) {};
        for (RValue* slot = v; slot; slot = NextElement(open, close)) ReadOne(buffer, slot, open, made);
    } catch (const ReadFailure& failure) {
        abandon();
        if (failure.message[0]) Error_RaiseMessage(failure.message);
    } catch (...) {
        abandon();
        throw;
    }
}

int32_t Buffer_ReadInt32(IBuffer* buffer)
{
    try {
        return ReadInt32(buffer);
    } catch (const ReadFailure& failure) {
        Error_RaiseMessage(failure.message);
        return 0;
    }
}
