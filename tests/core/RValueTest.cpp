/*
 * Tests the tagged value type: its accessors, the reference counts of its strings and arrays, and
 * its binary form in a buffer. Small builders make values, and the buffer tests pass them through
 * an in-memory IBuffer, then compare the trees or the raised text. Copying an RValue as a plain
 * struct takes no reference, so each test has to track which variable still owes a release.
 * Strings and arrays differ at a count of zero: an array can still be read then and is handed to
 * ReleaseAll separately.
 */
#include "core/RValue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ArrayTestSupport.h"
#include "ValueTestSupport.h"
#include "core/Array.h"
#include "core/CRC32.h"
#include "core/IBuffer.h"
#include "core/MemoryManager.h"

namespace {

// A little-endian in-memory buffer with the item conversions the value form uses.
class MemoryBuffer final : public IBuffer {
public:
    // The item type alone fixes the width: 4 bytes for the 32-bit types, 8 for the double and the
    // 64-bit integer. A string needs a holder with a text, since both are read without a check,
    // and its closing zero is written because ReadString finds the end by it.
    int Write(int dataType, const RValue* value) override
    {
        switch (dataType) {
        case BUFFER_U32:
        case BUFFER_S32:
            return Append(uint32_t(Integer(value)));
        case BUFFER_F64:
            return Append(value->val);
        case BUFFER_U64:
            return Append(uint64_t(Integer(value)));
        case BUFFER_STRING: {
            const char* text = value->pRefString->m_text;
            bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
            return 0;
        }
        default:
            return -1;
        }
    }

    // The result tells two failures apart: an unsupported type returns -1 with the value at 0.0,
    // data that is too short returns -1 with the value at -3.0. Strings are not read here but
    // through ReadString.
    int Read(int dataType, RValue* value) override
    {
        RValue_MakeReal(value, 0.0);
        switch (dataType) {
        case BUFFER_S32: {
            int32_t n;
            if (!Take(&n)) break;
            RValue_MakeInt32(value, n);
            return 0;
        }
        case BUFFER_F64: {
            double d;
            if (!Take(&d)) break;
            RValue_MakeReal(value, d);
            return 0;
        }
        case BUFFER_U64: {
            int64_t n;
            if (!Take(&n)) break;
            RValue_MakeInt64(value, n);
            return 0;
        }
        default:
            return -1;
        }
        RValue_MakeReal(value, -3.0);
        return -1;
    }

    // Gives null only when no byte is left. A text whose closing zero is missing is returned as
    // far as the data goes. The caller owns the copy, which comes from PTStrDup and goes back
    // through MemoryManager::Free.
    char* ReadString() override
    {
        if (cursor >= bytes.size()) return nullptr;
        size_t end = cursor;
        while (end < bytes.size() && bytes[end] != 0) ++end;
        std::string text(bytes.begin() + long(cursor), bytes.begin() + long(end));
        // Without the cap, an unterminated "abc" at the end would put the cursor at 4 of 3 bytes,
        // and the unsigned subtraction in Take would wrap to a huge number of bytes left.
        cursor = std::min(end + 1, bytes.size());
        return PTStrDup(text.c_str());
    }

    int64_t BytesLeft() const override { return int64_t(bytes.size()) - int64_t(cursor); }

    std::vector<uint8_t> bytes;
    // Never passes bytes.size(); Take and BytesLeft subtract it from the size on that footing.
    size_t cursor = 0;

private:
    // An int32 is read through its own 32-bit member, so a negative one is sign-extended whatever
    // the upper half of the payload holds.
    static int64_t Integer(const RValue* value) { return value->Kind() == VALUE_INT32 ? value->v32 : value->v64; }

    template <class T>
    int Append(T item)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(&item);
        bytes.insert(bytes.end(), p, p + sizeof item);
        return 0;
    }

    template <class T>
    bool Take(T* item)
    {
        // Checked before anything is copied, so a failed read leaves both the item and the cursor
        // as they were.
        if (bytes.size() - cursor < sizeof *item) return false;
        std::memcpy(item, bytes.data() + cursor, sizeof *item);
        cursor += sizeof *item;
        return true;
    }
};

RValue Fresh()
{
    RValue v;
    RValue_MakeUnset(&v);
    return v;
}

// Hands the elements over to the new array: the push takes a reference and the free gives back the
// one the caller's value held. A caller that passes a named string or array must not release that
// variable for the same reference again.
RValue ArrayOf(std::initializer_list<RValue> elements)
{
    RValue v;
    v.pArray = Array_Create();
    v.flags = 0;
    v.kind = VALUE_ARRAY;
    for (RValue element : elements) {
        ArrayValue_Push(&v, &element);
        RValue_Free(&element);
    }
    return v;
}

RValue StringOf(const char* text)
{
    RValue v;
    RValue_MakeString(&v, text);
    return v;
}

// Sets payload and kind directly, with no allocation and no counting. A string, array or object
// made with payload 0 is thus a value whose pointer is null.
RValue Of(RValueKind kind, int64_t payload)
{
    RValue v;
    v.v64 = payload;
    v.flags = 0;
    v.kind = kind;
    return v;
}

RValue Real(double d)
{
    RValue v;
    RValue_MakeReal(&v, d);
    return v;
}

// Same kind and content, looking into arrays.
void ExpectSameTree(const RValue* actual, const RValue* expected)
{
    // An assertion, not an expectation, because the array members below may only be read when both
    // kinds match. A failure leaves just this level of the recursion; the callers go on with their
    // next element.
    ASSERT_EQ(actual->Kind(), expected->Kind());
    if (actual->Kind() != VALUE_ARRAY) {
        EXPECT_SAME_VALUE(actual, expected);
        return;
    }
    ASSERT_EQ(actual->pArray->m_length, expected->pArray->m_length);
    for (int32_t i = 0; i < actual->pArray->m_length; ++i)
        ExpectSameTree(&actual->pArray->m_items[i], &expected->pArray->m_items[i]);
}

// Adds one to the caller's counter when deleted, so the counter has to outlive the object. The
// variable lookups are there only because the base class demands them.
struct DeleteCounter : CInstanceBase {
    explicit DeleteCounter(int* count) : m_count(count) {}
    ~DeleteCounter() override { ++*m_count; }
    RValue* GetVariable(int32_t) override { return nullptr; }
    RValue* GetOrCreateVariable(int32_t) override { return nullptr; }
    int* m_count;
};

// The name follows the kind alone except for objects, where the object's m_kind separates "method"
// from "struct"; a null object counts as a struct. No value here is released, so the null strings
// and arrays and the objects on the stack do no harm.
TEST(RValue, KindNames)
{
    PTObjectBase structObject;
    PTObjectBase methodObject;
    methodObject.m_kind = OBJECT_KIND_SCRIPTREF;
    struct Case {
        RValue value;
        const char* expected;
    };
    const Case cases[] = {
        {Of(VALUE_REAL, 0), "number"},
        {Of(VALUE_STRING, 0), "string"},
        {Of(VALUE_ARRAY, 0), "array"},
        {Of(VALUE_PTR, 0), "ptr"},
        {Of(VALUE_VEC3, 0), "vec3"},
        {Of(VALUE_UNDEFINED, 0), "undefined"},
        {Of(VALUE_INT32, 0), "int32"},
        {Of(VALUE_VEC4, 0), "vec4"},
        {Of(VALUE_VEC44, 0), "vec44"},
        {Of(VALUE_INT64, 0), "int64"},
        {Of(VALUE_ACCESSOR, 0), "accessor"},
        {Of(VALUE_NULL, 0), "null"},
        {Of(VALUE_BOOL, 0), "bool"},
        {Of(VALUE_ITERATOR, 0), "iterator"},
        {Of(VALUE_REF, 0), "ref"},
        {Of(RValueKind(16), 0), "unknown"},
        {Of(RValueKind(0x123456), 0), "unknown"},
        {Of(VALUE_UNSET, 0), "unset"},
        {Of(VALUE_OBJECT, int64_t(reinterpret_cast<intptr_t>(&structObject))), "struct"},
        {Of(VALUE_OBJECT, int64_t(reinterpret_cast<intptr_t>(&methodObject))), "method"},
        {Of(VALUE_OBJECT, 0), "struct"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_STREQ(RValue_KindName(&c.value), c.expected);
    }
    // Readers mask the kind word's upper byte.
    RValue tagged = Of(RValueKind(0x05000001), 0);
    // Masking 0x05000001 leaves 1, the string kind. The 0x123456 in the table has nothing in its
    // upper byte, so it stays as it is and is unknown.
    EXPECT_STREQ(RValue_KindName(&tagged), "string");
}

TEST(RValueAccessors, EachSetterWritesItsKindAndKeepsTheFlags)
{
    PTObjectBase object;
    int local = 0;
    RValue v = Fresh();
    v.flags = MEMBER_ATTRIBUTES_DEFAULT;
    // Fills all 64 bits with ones first. If SetInt32 wrote only the lower half, the raw payload
    // would read as 0xFFFFFFFFFFFFFFFE instead of 0xFFFFFFFE.
    v.SetRawPayload(-1);
    v.SetInt32(-2);
    EXPECT_EQ(v.Kind(), VALUE_INT32);
    EXPECT_EQ(v.AsInt32(), -2);
    EXPECT_EQ(v.RawPayload(), int64_t(0xFFFFFFFE)); // the upper half is cleared
    v.SetRef(9);
    EXPECT_EQ(v.Kind(), VALUE_REF);
    EXPECT_EQ(v.AsInt32(), 9);
    v.SetInt64(int64_t(1) << 40);
    EXPECT_EQ(v.AsInt64(), int64_t(1) << 40);
    v.SetBool(true);
    EXPECT_EQ(v.Kind(), VALUE_BOOL);
    EXPECT_TRUE(v.AsBool());
    EXPECT_EQ(v.AsReal(), 1.0); // a bool is the double 0 or 1
    v.SetReal(2.5);
    EXPECT_EQ(v.Kind(), VALUE_REAL);
    EXPECT_EQ(v.AsReal(), 2.5);
    v.SetPtr(&local);
    EXPECT_EQ(v.AsPtr(), &local);
    v.SetObject(&object);
    EXPECT_EQ(v.AsObject(), &object);
    EXPECT_EQ(v.AsCollected(), &object);
    v.SetAccessor(&object);
    EXPECT_EQ(v.AsAccessor(), &object);
    v.SetRefString(nullptr);
    EXPECT_EQ(v.AsRefString(), nullptr);
    // A string value without a holder reads as an empty text, not as null, so callers can use the
    // result directly.
    EXPECT_STREQ(v.AsString(), "");
    EXPECT_EQ(v.flags, MEMBER_ATTRIBUTES_DEFAULT);
}

TEST(RValueAccessors, UpdatesKeepTheKind)
{
    RValue flag = Fresh();
    RValue_MakeBool(&flag, true);
    // A bool holds its truth as a double, so true plus 1.0 is stored as 2.0 while the kind remains
    // bool. SetReal would have turned the value into a number.
    flag.UpdateReal(flag.AsReal() + 1.0);
    EXPECT_EQ(flag.Kind(), VALUE_BOOL);
    EXPECT_EQ(flag.AsReal(), 2.0);
    RValue ref = Fresh();
    ref.SetRef(3);
    ref.UpdateInt32(4);
    EXPECT_EQ(ref.Kind(), VALUE_REF);
    EXPECT_EQ(ref.AsInt32(), 4);
}

TEST(RValueAccessors, CopiesAndReleasesKeepTheWholeKindWord)
{
    RValue text = StringOf("marked");
    text.kind |= 0x05000000; // upper bits some writer set; readers mask them
    RValue copy = Fresh();
    RValue_Copy(&copy, &text);
    EXPECT_EQ(copy.kind, text.kind);
    EXPECT_EQ(copy.AsRefString(), text.AsRefString());
    EXPECT_EQ(text.AsRefString()->m_refCount, 2);
    RValue_Free(&copy);
    // Releasing does not reset the kind: the value still says it is a string, upper bits included,
    // although its reference is gone.
    EXPECT_EQ(copy.kind, text.kind);
    EXPECT_EQ(text.AsRefString()->m_refCount, 1);
    ReleaseAll({&text});
}

// A read or update of the wrong kind is a broken contract: test builds stop at the accessor.
TEST(RValueAccessorsDeathTest, AWrongKindIsCaughtByTheAccessor)
{
    // In this style the test binary is started again for each death check, so the child process is
    // the one that stops and text is still there to be released by the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    RValue text = StringOf("seven");
    RValue number = Real(7);
    RValue unset = Fresh();
    EXPECT_DEATH((void)text.AsReal(), "assertion failed: AsReal\\(\\) of a value that holds no double");
    EXPECT_DEATH((void)number.AsObject(), "assertion failed: AsObject\\(\\) of a value that is no object");
    // The message names AsRefString because AsString fetches the holder through it, and the check
    // sits there.
    EXPECT_DEATH((void)number.AsString(), "assertion failed: AsRefString\\(\\) of a value that is no string");
    EXPECT_DEATH((void)unset.AsInt64(), "assertion failed: AsInt64\\(\\) of a value that is no int64");
    EXPECT_DEATH(text.UpdateInt32(1), "assertion failed: UpdateInt32\\(\\) of a value that holds no int32");
    ReleaseAll({&text});
}

// Both values hold the only reference to their contents. An assignment that released the target
// before taking the source would drop the count from 1 to 0 and then read what it had just given
// up.
TEST(RValue, SelfAssignmentKeepsCounts)
{
    RValue text = StringOf("abc");
    RValue array = ArrayOf({Real(1)});
    for (RValue* v : {&text, &array}) {
        RValue_Assign(v, v);
        RValue_Copy(v, v);
    }
    EXPECT_EQ(text.pRefString->m_refCount, 1);
    EXPECT_STREQ(text.pRefString->m_text, "abc");
    EXPECT_EQ(array.pArray->m_refCount, 1);
    ReleaseAll({&text, &array});
}

TEST(RValue, AssigningAnElementOfItsOwnArray)
{
    // a = a[0], with a[0] another array.
    RValue inner = ArrayOf({Real(7)});
    RValue a = ArrayOf({inner});
    RefDynamicArrayOfRValue* outer = a.pArray;
    RefDynamicArrayOfRValue* innerArray = inner.pArray;
    // Overwrites the variable without releasing it. A release here would take away the reference
    // that the outer array's element now relies on.
    RValue_MakeUndefined(&inner); // its reference went to the outer array
    ASSERT_EQ(innerArray->m_refCount, 1);

    // The source lies inside the array that this assignment lets go, so the new reference has to
    // be taken before the old one is given back.
    RValue_Assign(&a, &outer->m_items[0]);
    EXPECT_EQ(a.pArray, innerArray);
    // One reference is a's, the other still belongs to the element of the outer array, whose
    // contents have not been released although its own count is 0.
    EXPECT_EQ(innerArray->m_refCount, 2);
    EXPECT_EQ(outer->m_refCount, 0);
    // Nothing refers to the outer array any more, so it is passed by its pointer.
    ReleaseAll({&a}, {outer});
}

TEST(RValue, StringHolders)
{
    // A borrowed text is never freed (ASan would report freeing stack memory).
    char borrowed[] = "on the stack";
    RValue ref = Fresh();
    RValue_MakeStringRef(&ref, borrowed);
    EXPECT_TRUE(ref.pRefString->IsBorrowed());
    EXPECT_EQ(ref.pRefString->Length(), int32_t(std::strlen(borrowed)));
    RValue_Free(&ref);
    // The holder pointer is cleared by the release, so a second release of the same value would
    // find nothing to give back.
    EXPECT_EQ(ref.pRefString, nullptr);
    EXPECT_STREQ(borrowed, "on the stack");

    // An owned empty text goes with its holder (the leak checker watches).
    RValue empty = StringOf("");
    EXPECT_FALSE(empty.pRefString->IsBorrowed());
    EXPECT_EQ(empty.pRefString->Length(), 0);
    RValue_Free(&empty);

    // Shared holders count their values.
    RValue a = StringOf("shared");
    RValue b = Fresh();
    RValue_Copy(&b, &a);
    EXPECT_EQ(a.pRefString, b.pRefString);
    EXPECT_EQ(a.pRefString->m_refCount, 2);
    RValue_Free(&a);
    EXPECT_EQ(b.pRefString->m_refCount, 1);
    EXPECT_STREQ(b.pRefString->m_text, "shared");
    RValue_Free(&b);

    // A null text gives a holder with no text.
    RValue none = StringOf(nullptr);
    EXPECT_EQ(none.pRefString->m_text, nullptr);
    EXPECT_EQ(none.pRefString->m_size, 0);
    RValue_Free(&none);
}

TEST(RValue, SetStringReleasesAndMayReuseItsOwnText)
{
    RValue v = StringOf("first");
    RefString* old = v.pRefString;
    // The new text is the one the value already owns. It has to be copied before the old holder
    // goes, or the copy would read freed memory.
    RValue_SetString(&v, old->m_text);
    EXPECT_STREQ(v.pRefString->m_text, "first");
    RValue_SetString(&v, "second");
    EXPECT_STREQ(v.pRefString->m_text, "second");
    EXPECT_EQ(v.pRefString->m_refCount, 1);
    RValue_Free(&v);
}

// Bytes with a zero among them: the text ends there, and its size with it, so that joining it
// to another text reads as the two texts.
TEST(RValue, StringFromBytesEndsAtAZeroByte)
{
    RValue bytes = StringOf("");
    RValue_SetStringBytes(&bytes, "ab\0cd", 5);
    EXPECT_STREQ(bytes.pRefString->m_text, "ab");
    EXPECT_EQ(bytes.pRefString->Length(), 2);
    RValue tail = StringOf("xy");
    RValue joined = StringOf("");
    // With a stored size of 5 instead of 2, "xy" would land behind the zero byte and the result
    // would read as "ab". The lengths add up to 2 + 2 = 4.
    RValue_SetStringConcat(&joined, &bytes, &tail);
    EXPECT_STREQ(joined.pRefString->m_text, "abxy");
    EXPECT_EQ(joined.pRefString->Length(), 4);
    RValue_SetStringBytes(&bytes, "\0z", 2);
    EXPECT_STREQ(bytes.pRefString->m_text, "");
    EXPECT_EQ(bytes.pRefString->Length(), 0);
    for (RValue* v : {&bytes, &tail, &joined}) RValue_Free(v);
}

// The hash a holder keeps is its text's CRC-32 however the holder was made, the same at every
// later call, and a holder made again from other text (Init) hashes that text.
TEST(RValue, AHolderKeepsItsTextsHash)
{
    char borrowed[] = "lent text";
    RValue ref = Fresh();
    RValue_MakeStringRef(&ref, borrowed);
    RValue owned = StringOf("owned text");
    RValue empty = StringOf("");
    RValue none = StringOf(nullptr);
    RValue joined = StringOf("");
    RValue_SetStringConcat(&joined, &owned, &ref);
    RValue bytes = StringOf("");
    // Seven bytes go in, but the text ends at the zero, so the hash must be that of "cut".
    RValue_SetStringBytes(&bytes, "cut\0off", 7);
    const struct {
        const char* name;
        const RValue* value;
        const char* text;
    } cases[] = {
        {"borrowed", &ref, "lent text"},  {"owned", &owned, "owned text"},   {"empty", &empty, ""},
        {"no text", &none, nullptr},      {"joined", &joined, "owned textlent text"}, {"bytes", &bytes, "cut"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Zero means that no hash has been kept yet. The first RefString_TextHash call fills the
        // field, and it must end up nonzero even for the empty and the missing text.
        EXPECT_EQ(c.value->pRefString->m_textHash, 0u);
        const uint32_t first = RefString_TextHash(c.value->pRefString);
        EXPECT_EQ(first, CRC32_String(c.text));
        EXPECT_EQ(RefString_TextHash(c.value->pRefString), first);
        EXPECT_NE(c.value->pRefString->m_textHash, 0u);
    }
    // A missing holder hashes like a holder without a text.
    EXPECT_EQ(RefString_TextHash(nullptr), CRC32_String(nullptr));

    // Init makes the holder over: the kept hash goes with the old text.
    RefString other = {nullptr, 1, 0};
    other.Init("first");
    EXPECT_EQ(RefString_TextHash(&other), CRC32_String("first"));
    // Init does not free the text it replaces, so the old pointer is saved first and freed by hand
    // afterwards.
    char* firstText = other.m_text;
    other.Init("second");
    MemoryManager::Free(firstText);
    EXPECT_EQ(RefString_TextHash(&other), CRC32_String("second"));
    MemoryManager::Free(other.m_text);
    for (RValue* v : {&ref, &owned, &empty, &none, &joined, &bytes}) RValue_Free(v);
}

TEST(RValue, SetStringHolderCopyBorrowsTheStaticText)
{
    static char fixedText[] = "fixed";
    // The size field carries two things: the length 5 and the BORROWED bit that keeps a release
    // from freeing the text.
    static const RefString fixed = {fixedText, 1, 5 | RefString::BORROWED};
    RValue v = StringOf("old");
    RValue_SetStringHolderCopy(&v, &fixed);
    // The value gets a holder of its own with a count of 1, because the static one is const and
    // its count cannot change. Only the text is shared, and it outlives the release.
    ASSERT_NE(v.pRefString, &fixed);
    EXPECT_EQ(v.pRefString->m_text, fixedText);
    EXPECT_EQ(v.pRefString->m_refCount, 1);
    RValue_Free(&v);
    EXPECT_STREQ(fixedText, "fixed");
}

TEST(RValue, NonOwningKindsReleaseNothing)
{
    const RValue cases[] = {Of(VALUE_UNSET, 0),     Real(2.5),
                            Of(VALUE_BOOL, 0),      Of(VALUE_INT64, -1),
                            Of(VALUE_UNDEFINED, 0), Of(VALUE_PTR, 0x1234)};
    for (const RValue& c : cases) {
        SCOPED_TRACE(RValue_KindName(&c));
        RValue v = c;
        EXPECT_FALSE(v.Owns());
        RValue_Free(&v);
        // Compares every byte of the value, so a release that cleared the payload or changed the
        // flags or kind of a non-owning value would show up.
        EXPECT_EQ(std::memcmp(&v, &c, sizeof v), 0);
    }
}

TEST(RValue, OwnedPointeeIsDeletedOnlyWithTheFlag)
{
    int deleted = 0;
    auto* pointee = new DeleteCounter(&deleted);
    RValue borrowed = Fresh();
    RValue_MakePtr(&borrowed, pointee);
    RValue_Free(&borrowed);
    EXPECT_EQ(deleted, 0);

    // A plain struct copy: both values point at the same object, and the earlier release left the
    // pointer in place. Only owning has the flag, so the object is deleted exactly once.
    RValue owning = borrowed;
    owning.flags = FLAG_OWNS_POINTEE;
    RValue_Free(&owning);
    EXPECT_EQ(deleted, 1);
}

TEST(RValue, TextHelpers)
{
    struct Case {
        const char* a;
        const char* b;
        const char* joined; // null: no text
    };
    const Case cases[] = {
        {"ab", "cd", "abcd"}, {"ab", nullptr, "ab"}, {nullptr, "cd", "cd"}, {nullptr, nullptr, nullptr}, {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " + " + (c.b ? c.b : "(null)"));
        // One missing text counts as empty, but two missing texts give null, which differs from
        // the empty text that "" and "" give. The caller frees the result.
        char* joined = String_Concat(c.a, c.b);
        if (c.joined)
            EXPECT_STREQ(joined, c.joined);
        else
            EXPECT_EQ(joined, nullptr);
        MemoryManager::Free(joined);
    }
    char* copy = PTStrDup("copy");
    EXPECT_STREQ(copy, "copy");
    MemoryManager::Free(copy);
    EXPECT_EQ(PTStrDup(nullptr), nullptr);
    EXPECT_STREQ(EmptyString_Get(), "");
    EXPECT_EQ(EmptyString_Get(), EmptyString_Get());
}

TEST(RValueBuffer, RoundTrip)
{
    struct Case {
        const char* name;
        // A function instead of a value, so that each case makes its strings and arrays inside the
        // loop and releases them there.
        std::function<RValue()> make;
    };
    const Case cases[] = {
        {"real", [] { return Real(-1.5); }},
        {"string", [] { return StringOf("héllo"); }},
        {"empty string", [] { return StringOf(""); }},
        {"nested arrays",
         [] {
             return ArrayOf({Real(1), ArrayOf({StringOf("x"), ArrayOf({}), Of(VALUE_INT64, 1LL << 40)}), Real(3)});
         }},
        {"empty array", [] { return ArrayOf({}); }},
        {"ptr", [] { return Of(VALUE_PTR, 0x123456789ALL); }},
        {"int32", [] { return Of(VALUE_INT32, uint32_t(-42)); }},
        {"int64", [] { return Of(VALUE_INT64, INT64_MIN); }},
        {"bool", [] { return Of(VALUE_BOOL, 0x3FF0000000000000LL); }},
        {"ref", [] { return Of(VALUE_REF, 0x7FF8000000000000LL | 100001); }},
        {"null", [] { return Of(VALUE_NULL, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RValue original = c.make();
        MemoryBuffer buffer;
        RValue_WriteToBuffer(&original, &buffer);
        RValue read = Fresh();
        // The flags belong to the variable being read into and are not part of the data, so the 7
        // must survive the read.
        read.flags = 7;
        RValue_ReadFromBuffer(&read, &buffer);
        EXPECT_EQ(buffer.BytesLeft(), 0);
        EXPECT_EQ(read.flags, 7u);
        ExpectSameTree(&read, &original);
        if (read.Kind() == VALUE_ARRAY) {
            EXPECT_EQ(read.pArray->m_refCount, 1);
            EXPECT_EQ(read.pArray->m_owner, nullptr);
        }
        ReleaseAll({&original, &read});
    }
}

TEST(RValueBuffer, KindsWithoutPayloadReadBackNull)
{
    PTObjectBase object;
    struct Case {
        const char* name;
        RValue value;
        RValueKind expected;
        const char* text; // for strings
    };
    const Case cases[] = {
        {"object", Of(VALUE_OBJECT, int64_t(reinterpret_cast<intptr_t>(&object))), VALUE_OBJECT, nullptr},
        {"undefined", Of(VALUE_UNDEFINED, 99), VALUE_UNDEFINED, nullptr},
        {"missing array is an empty array", Of(VALUE_ARRAY, 0), VALUE_ARRAY, nullptr},
        {"missing string holder", Of(VALUE_STRING, 0), VALUE_STRING, "\x04"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryBuffer buffer;
        RValue_WriteToBuffer(&c.value, &buffer);
        // Starts from a payload of all ones, so that a read which set only the kind would not pass
        // for one that cleared the payload.
        RValue read = Of(VALUE_REAL, -1);
        RValue_ReadFromBuffer(&read, &buffer);
        EXPECT_EQ(buffer.BytesLeft(), 0);
        ASSERT_EQ(read.Kind(), c.expected);
        if (c.text) {
            EXPECT_STREQ(read.pRefString->m_text, c.text);
        } else if (c.expected == VALUE_ARRAY) {
            EXPECT_EQ(read.pArray->m_length, 0);
        } else {
            EXPECT_EQ(read.v64, 0);
        }
        ReleaseAll({&read});
    }
}

TEST(RValueBuffer, ReadPointerNeverOwnsItsPointee)
{
    MemoryBuffer buffer;
    RValue pointer = Of(VALUE_PTR, 0x1000);
    RValue_WriteToBuffer(&pointer, &buffer);
    RValue read = Of(VALUE_UNDEFINED, 0);
    // The address comes from the data, so nothing proves that the reader owns an object there. If
    // the ownership flag survived, releasing the value would try to delete whatever 0x1000 points
    // at; the other flags are kept.
    read.flags = FLAG_OWNS_POINTEE | MEMBER_ATTRIBUTES_DEFAULT;
    RValue_ReadFromBuffer(&read, &buffer);
    EXPECT_EQ(read.Kind(), VALUE_PTR);
    EXPECT_EQ(read.flags, MEMBER_ATTRIBUTES_DEFAULT);
}

TEST(RValueBuffer, TruncatedDataRaisesAndLeavesUndefined)
{
    RValue original = ArrayOf({StringOf("abc"), ArrayOf({Real(2), ArrayOf({Of(VALUE_INT32, 5)})}), Real(4)});
    MemoryBuffer full;
    RValue_WriteToBuffer(&original, &full);
    // Tries each shorter length from 0 bytes up to one less than the full size, so the data ends
    // inside kinds, lengths, texts and numbers at several depths. The elements already read must
    // not remain in the result.
    for (size_t cut = 0; cut < full.bytes.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        MemoryBuffer buffer;
        buffer.bytes.assign(full.bytes.begin(), full.bytes.begin() + long(cut));
        RValue read = Fresh();
        read.flags = 4;
        std::string raised = RaisedText([&] { RValue_ReadFromBuffer(&read, &buffer); });
        // Depending on the cut, the data ends early or an array's length no longer fits.
        EXPECT_EQ(raised.rfind("Unable to read value from buffer: ", 0), 0u) << raised;
        EXPECT_EQ(read.Kind(), VALUE_UNDEFINED);
        EXPECT_EQ(read.flags, 4u);
    }
    ReleaseAll({&original});
}

TEST(RValueBuffer, CorruptArrayLengthRaises)
{
    struct Case {
        const char* name;
        int32_t length;
        size_t trailingBytes;
    };
    // Each element needs at least the 4 bytes of its kind, so 17 elements need 68 bytes and cannot
    // fit in the 64 that follow. The length is refused before any element is read, which also
    // keeps INT32_MAX from causing a huge allocation.
    const Case cases[] = {
        {"negative", -1, 64},
        {"huge", INT32_MAX, 64},
        {"more elements than bytes", 17, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryBuffer buffer;
        // Builds an array's header by hand: its kind as 4 bytes, then its length as 4 bytes.
        RValue kind = Of(VALUE_INT32, VALUE_ARRAY);
        RValue length = Of(VALUE_INT32, uint32_t(c.length));
        buffer.Write(BUFFER_U32, &kind);
        buffer.Write(BUFFER_S32, &length);
        buffer.bytes.resize(buffer.bytes.size() + c.trailingBytes);
        RValue read = Fresh();
        EXPECT_EQ(RaisedText([&] { RValue_ReadFromBuffer(&read, &buffer); }),
                  "Unable to read value from buffer: invalid array length " + std::to_string(c.length));
        EXPECT_EQ(read.Kind(), VALUE_UNDEFINED);
    }
}

TEST(RValueBuffer, SuppressedReadErrorStillCleansUp)
{
    MemoryBuffer buffer;
    RValue original = ArrayOf({StringOf("abc"), Real(1)});
    RValue_WriteToBuffer(&original, &buffer);
    // Takes one byte off the closing number, so the string element has been read when the error
    // comes up.
    buffer.bytes.resize(buffer.bytes.size() - 1);
    RValue read = Fresh();
    ErrorSuppressionScope suppress;
    // With errors suppressed this call returns normally, so the clean-up cannot depend on an
    // exception unwinding through the reader.
    RValue_ReadFromBuffer(&read, &buffer);
    EXPECT_TRUE(suppress.Seen());
    EXPECT_EQ(read.Kind(), VALUE_UNDEFINED);
    ReleaseAll({&original});
}

TEST(RValueBuffer, ArrayContainingItselfIsRefused)
{
    RValue a = ArrayOf({Real(1), Real(2)});
    // Element 1 becomes the array itself. Following it without a check, the writer would never
    // reach an end.
    RValue_ArraySetElement(&a, &a, nullptr, 1);
    MemoryBuffer buffer;
    EXPECT_EQ(RaisedText([&] { RValue_WriteToBuffer(&a, &buffer); }),
              "Unable to write value to buffer: an array contains itself");
    ReleaseAll({&a});
}

TEST(RValueBuffer, SharedArrayIsWrittenTwice)
{
    RValue shared = ArrayOf({Real(5)});
    RValue a = ArrayOf({shared, shared});
    MemoryBuffer buffer;
    RValue_WriteToBuffer(&a, &buffer);
    RValue read = Fresh();
    RValue_ReadFromBuffer(&read, &buffer);
    ExpectSameTree(&read, &a);
    // The form has no way to say that two elements are the same array: the content is written out
    // for each, and reading makes two separate arrays.
    EXPECT_NE(read.pArray->m_items[0].pArray, read.pArray->m_items[1].pArray);
    ReleaseAll({&shared, &a, &read});
}

TEST(RValueBuffer, DeepNestingNeedsNoDeepStack)
{
    constexpr int kDepth = 100000; // too deep to trust to one stack frame per level
    MemoryBuffer buffer;
    RValue kind = Of(VALUE_INT32, VALUE_ARRAY);
    RValue one = Of(VALUE_INT32, 1);
    // Writes the bytes directly, 8 for each level, so that building the input does not depend on
    // the code under test.
    for (int i = 0; i < kDepth; ++i) {
        buffer.Write(BUFFER_U32, &kind);
        buffer.Write(BUFFER_S32, &one);
    }
    RValue leaf = Real(9);
    RValue_WriteToBuffer(&leaf, &buffer);

    RValue read = Fresh();
    RValue_ReadFromBuffer(&read, &buffer);
    MemoryBuffer again;
    RValue_WriteToBuffer(&read, &again);
    // Compares the bytes written again instead of calling ExpectSameTree, which recurses once per
    // level and would itself need the deep stack.
    EXPECT_EQ(again.bytes, buffer.bytes);
    ReleaseAll({&read});
}

TEST(RValueBuffer, ReadInt32)
{
    MemoryBuffer buffer;
    RValue n = Of(VALUE_INT32, uint32_t(-7));
    buffer.Write(BUFFER_S32, &n);
    EXPECT_EQ(Buffer_ReadInt32(&buffer), -7);
    // The first call used up all 4 bytes. Buffer_ReadInt32 turns the buffer's failure result into
    // a raised error and does not hand back the -3.0 that Read left in the value.
    EXPECT_EQ(RaisedText([&] { Buffer_ReadInt32(&buffer); }),
              "Unable to read value from buffer: unexpected end of data");
}

} // namespace
