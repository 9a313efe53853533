// The JSON built-ins and converters: json_encode and json_decode over maps with nested marked
// maps and lists, json_stringify and json_parse over plain values, the 64-bit integer text
// form, and the secure map text.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "DsTestSupport.h"
#include "core/MemoryManager.h"
#include "core/ObjectTable.h"
#include "lib/JsonBuiltins.h"
#include "lib/JsonObject.h"
#include "lib/JsonValues.h"

namespace {

// A function body with the native signature, needed to build a method value. It hands back the
// result slot unchanged.
RValue* NoOp(PTObjectBase*, PTObjectBase*, RValue* result, int, RValue**)
{
    return result;
}

class JsonBuiltins : public DsFixture {
protected:
    void SetUp() override
    {
        DsFixture::SetUp();
        // Registration comes after the base set-up, so the JSON functions are the last in the
        // table. RegisteredInTheirOrder depends on that when it compares against Function_Count.
        RegisterJsonFunctions();
    }

    // json_decode with the parser's messages captured.
    TV Decode(const TV& argument, std::string* messages = nullptr)
    {
        // GoogleTest allows one capture of the standard output at a time, so it is opened and
        // closed around this single call. Without a messages pointer the captured text is dropped,
        // which keeps expected parser errors out of the test log.
        testing::internal::CaptureStdout();
        TV result = Call("json_decode", {argument});
        std::string out = testing::internal::GetCapturedStdout();
        if (messages) *messages = out;
        return result;
    }

    static CDS_Map* MapAt(const TV& index) { return GetDsMapByIndex(int32_t(Number(index))); }
    static RValue* Member(CDS_Map* map, const char* key)
    {
        TV k = S(key);
        // A null map gives null instead of a crash here, so a failed decode shows up in the
        // caller's check.
        return map ? map->Find(k.get()) : nullptr;
    }

    static CDS_List* ListAt(double index)
    {
        int32_t length = 0;
        CDS_List* const* lists = DsList_GetTable(&length);
        // The index arrives as a double because a nested list is stored as a real number. The
        // range is checked before the cast, so -1 and numbers past the table give null.
        return index >= 0 && index < length ? lists[int32_t(index)] : nullptr;
    }

    static PTObjectBase* NewStruct()
    {
        PTObjectBase* object = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        PTObjectBase_MakePlainObject(object);
        return object;
    }
    static TV StructValue(PTObjectBase* object) { return TV::Object(object); }

    std::string Stringify(const TV& value) { return Text(Call("json_stringify", {value})); }
};

// The four functions must have consecutive numbers in this order and be the last ones registered.
// Inserting or moving one of them fails here.
TEST_F(JsonBuiltins, RegisteredInTheirOrder)
{
    const int32_t first = Function_FindBuiltin("json_encode");
    EXPECT_EQ(Function_FindBuiltin("json_decode"), first + 1);
    EXPECT_EQ(Function_FindBuiltin("json_stringify"), first + 2);
    EXPECT_EQ(Function_FindBuiltin("json_parse"), first + 3);
    EXPECT_EQ(first + 4, Function_Count());
}

// Text that is not a complete object or array does not fail but is kept as a string under
// "default". Numbers are turned into text with two decimals first: 5 becomes "5.00", and -0.125,
// which lies exactly between two results, becomes "-0.12".
TEST_F(JsonBuiltins, DecodeShapesTheText)
{
    struct Case {
        const char* name;
        TV argument;
        const char* key;
        const char* text; // the string under key
    };
    const Case cases[] = {
        {"a bare word", S("hello"), "default", "hello"},
        {"a number", R(5), "default", "5.00"},
        {"a negative number", R(-0.125), "default", "-0.12"},
        {"an empty string", S(""), "default", ""},
        {"an unfinished array", S("[1,2"), "default", "[1,2"},
        {"true", S("true"), "default", "true"},
        {"a byte-order mark", S("\xEF\xBB\xBF{\"k\":\"v\"}"), "k", "v"},
        {"white space around", S(" \n{\"k\":\"v\"} \t"), "k", "v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TV index = Decode(c.argument);
        CDS_Map* map = MapAt(index);
        ASSERT_NE(map, nullptr);
        RValue* value = Member(map, c.key);
        ASSERT_NE(value, nullptr);
        // Even "true" and the number 5 must arrive as strings here, because a bare value is not
        // interpreted.
        ASSERT_EQ(value->Kind(), VALUE_STRING);
        EXPECT_STREQ(value->pRefString->m_text, c.text);
    }
}

TEST_F(JsonBuiltins, DecodeValuesAndNesting)
{
    // The digits in the "big" member are hexadecimal: 20000000000001 is 2^53 + 1, the first whole
    // number a double cannot hold, so a detour through a real would lose the final 1.
    CDS_Map* map = MapAt(Decode(S("{\"a\":1,\"b\":\"x\",\"t\":true,\"f\":false,\"n\":null,\"l\":[null],"
                                  "\"big\":\"@i64@20000000000001$i64$\"}")));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(Member(map, "a")->Kind(), VALUE_REAL);
    EXPECT_EQ(Member(map, "a")->val, 1.0);
    EXPECT_STREQ(Member(map, "b")->pRefString->m_text, "x");
    EXPECT_EQ(Member(map, "t")->val, 1.0);
    EXPECT_EQ(Member(map, "f")->Kind(), VALUE_REAL);
    EXPECT_EQ(Member(map, "f")->val, 0.0);
    // Null has two forms: in a map it becomes a null pointer value, but inside a list, as checked
    // further down, it becomes undefined.
    EXPECT_EQ(Member(map, "n")->Kind(), VALUE_PTR);
    EXPECT_EQ(Member(map, "n")->ptr, nullptr);
    EXPECT_EQ(Member(map, "big")->Kind(), VALUE_INT64);
    EXPECT_EQ(Member(map, "big")->v64, (int64_t(1) << 53) + 1);
    RValue* list = Member(map, "l");
    // The raw kind field is compared because it carries the mark that tells a nested list from an
    // ordinary number. The value itself is just the list's index.
    ASSERT_EQ(list->kind, VALUE_REAL | DS_MARK_LIST);
    CDS_List* l = ListAt(list->val);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->Size(), 1);
    EXPECT_EQ(l->GetPtr(0)->Kind(), VALUE_UNDEFINED);

    TV array = Decode(S("[1,2]"));
    // An array at the top has no map of its own, so it becomes a list stored under "default" in a
    // new map, marked like a nested one.
    RValue* defaultList = Member(MapAt(array), "default");
    ASSERT_EQ(defaultList->kind, VALUE_REAL | DS_MARK_LIST);
    EXPECT_EQ(ListAt(defaultList->val)->Size(), 2);
}

// A structure gets its index when it is finished, from the inside out. Here the list [1] is list
// 0, the map holding it is map 0, and the outermost map is map 1. Maps and lists are counted
// separately.
TEST_F(JsonBuiltins, NestedStructuresAreNumberedFirst)
{
    TV top = Decode(S("{\"a\":{\"b\":[1]}}"));
    EXPECT_EQ(Number(top), 1);
    RValue* inner = Member(MapAt(top), "a");
    ASSERT_EQ(inner->kind, VALUE_REAL | DS_MARK_MAP);
    EXPECT_EQ(inner->val, 0);
    RValue* list = Member(GetDsMapByIndex(0), "b");
    ASSERT_EQ(list->kind, VALUE_REAL | DS_MARK_LIST);
    EXPECT_EQ(list->val, 0);
}

// The parser's name appears in its message once per attempt, so two occurrences show that the text
// was tried twice before -1 was returned. A string without text also gives -1, while an undefined
// argument raises an error.
TEST_F(JsonBuiltins, DecodeFailuresTryTwiceAndGiveMinusOne)
{
    struct Case {
        const char* name;
        const char* text;
        int messages;
    };
    const Case cases[] = {
        {"an object with text after it", "{\"a\":1} x", 2},
        {"a member without a value", "{\"a\":}", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string messages;
        EXPECT_EQ(Number(Decode(S(c.text), &messages)), -1);
        size_t count = 0;
        // Searching again from one character past the last hit is enough to count the messages,
        // since the name cannot overlap itself.
        for (size_t at = messages.find("json_tokener_parse_ex"); at != std::string::npos;
             at = messages.find("json_tokener_parse_ex", at + 1))
            ++count;
        EXPECT_EQ(count, size_t(c.messages)) << messages;
    }
    TV noText = TV::NullString();
    EXPECT_EQ(Number(Decode(noText)), -1);
    EXPECT_EQ(Raised("json_decode", {TV::Undefined()}),
              "json_decode argument 1 incorrect type (undefined) expecting a Number (PTGR)");
}

TEST_F(JsonBuiltins, EncodeMaps)
{
    const double map = NewMap();
    Call("ds_map_add", {R(map), S("a"), R(1)});
    EXPECT_EQ(Text(Call("json_encode", {R(map)})), "{ \"a\": 1.0 }");
    EXPECT_EQ(Text(Call("json_encode", {R(NewMap())})), "{ }");
    // An unknown map gives a string value whose text pointer is null, not an empty string. The
    // fields are read directly for that reason.
    TV none = Call("json_encode", {R(99)});
    ASSERT_EQ(none.get()->Kind(), VALUE_STRING);
    EXPECT_EQ(none.get()->pRefString->m_text, nullptr);

    const double keys = NewMap();
    // Number keys become text in the output: a whole number has no decimals ("3"), a fraction has
    // two ("1.50"). The members are searched for one by one so that the test does not depend on
    // the order of the map.
    Call("ds_map_add", {R(keys), R(3), S("three")});
    Call("ds_map_add", {R(keys), R(1.5), S("half")});
    const std::string text = Text(Call("json_encode", {R(keys)}));
    EXPECT_NE(text.find("\"3\": \"three\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"1.50\": \"half\""), std::string::npos) << text;

    const double self = NewMap();
    // The map contains itself. json_encode writes it once more inside itself and puts null at the
    // next level, so the output ends. json_stringify stops one level earlier, as the struct test
    // below shows.
    Call("ds_map_add_map", {R(self), S("self"), R(self)});
    EXPECT_EQ(Text(Call("json_encode", {R(self)})), "{ \"self\": { \"self\": null } }");

    const double outer = NewMap();
    Call("ds_map_add_list", {R(outer), S("list"), R(ListOf({R(1), S("two")}))});
    EXPECT_EQ(Text(Call("json_encode", {R(outer)})), "{ \"list\": [ 1.0, \"two\" ] }");
}

TEST_F(JsonBuiltins, EncodeThenDecodeKeepsTheStructure)
{
    const double map = NewMap();
    Call("ds_map_add", {R(map), S("name"), S("ok")});
    Call("ds_map_add_list", {R(map), S("items"), R(ListOf({R(1), R(2.5)}))});
    const std::string text = Text(Call("json_encode", {R(map)}));
    // Decoding builds new structures, so the list is looked up through the index stored in the
    // decoded map and not through the one the test created.
    CDS_Map* decoded = MapAt(Decode(S(text.c_str())));
    ASSERT_NE(decoded, nullptr);
    EXPECT_STREQ(Member(decoded, "name")->pRefString->m_text, "ok");
    RValue* items = Member(decoded, "items");
    ASSERT_EQ(items->kind, VALUE_REAL | DS_MARK_LIST);
    EXPECT_EQ(ListAt(items->val)->GetPtr(1)->val, 2.5);
}

// A whole number that a double would change is written as quoted hexadecimal text: 2^53 + 1 and
// the maximum take that form. 2^53 and the minimum, -2^63, are powers of two that a double holds
// exactly, so they stay decimal numbers. Small ones differ in form: -1 has no ".0", while
// 2147483647 has one.
TEST_F(JsonBuiltins, StringifyScalars)
{
    struct Case {
        const char* name;
        TV value;
        const char* text;
    };
    const Case cases[] = {
        {"int64 2^53 + 1", TV::Int64((int64_t(1) << 53) + 1), "\"@i64@20000000000001$i64$\""},
        {"int64 2^53", TV::Int64(int64_t(1) << 53), "9007199254740992.0"},
        {"int64 2147483647", TV::Int64(2147483647), "2147483647.0"},
        {"int64 -2147483648", TV::Int64(-2147483648LL), "-2147483648.0"},
        {"int64 -1", TV::Int64(-1), "-1"},
        {"int64 minimum", TV::Int64(INT64_MIN), "-9223372036854775808.0"},
        {"int64 maximum", TV::Int64(INT64_MAX), "\"@i64@7fffffffffffffff$i64$\""},
        {"real 5", R(5), "5.0"},
        {"NaN", R(std::nan("")), "\"nan\""},
        {"int32", TV::Int32(-4), "-4"},
        {"bool", TV::Bool(2), "true"},
        {"undefined", TV::Undefined(), "null"},
        {"null pointer", TV::Ptr(nullptr), "null"},
        {"string", S("a\"b"), "\"a\\\"b\""},
        {"string without text", TV::NullString(), "\"\""},
        {"unset", TV::Unset(), "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Stringify(c.value), c.text);
    }
    EXPECT_EQ(Raised("json_stringify"), "json_stringify expects a parameter");
}

TEST_F(JsonBuiltins, StringifyStructsAndArrays)
{
    PTObjectBase* object = NewStruct();
    TV method = TV::Undefined();
    // A method has no JSON form, so the member "act" is left out entirely instead of being written
    // as null.
    MakeMethodValue(method.get(), NoOp, nullptr);
    object->AddValue("act", method.get(), MEMBER_ATTRIBUTES_DEFAULT);
    object->AddReal("n", 2, MEMBER_ATTRIBUTES_DEFAULT);
    EXPECT_EQ(Stringify(StructValue(object)), "{ \"n\": 2.0 }");

    PTObjectBase* self = NewStruct();
    TV selfValue = StructValue(self);
    // The struct is a member of itself. The writer notices that it is already inside this struct
    // and writes null, which keeps the recursion finite.
    self->AddValue("me", selfValue.get(), MEMBER_ATTRIBUTES_DEFAULT);
    EXPECT_EQ(Stringify(selfValue), "{ \"me\": null }");

    TV array = ArrayOf({R(1), S("a"), ArrayOf({TV::Bool(0)})});
    EXPECT_EQ(Stringify(array), "[ 1.0, \"a\", [ false ] ]");
    TV looped = ArrayOf({R(1)});
    // The array is pushed into itself, the same loop as with the struct above, and it must end the
    // same way.
    ArrayValue_Push(looped.get(), looped.get());
    EXPECT_EQ(Stringify(looped), "[ 1.0, null ]");

    const double list = ListOf({R(7)});
    TV marked = R(list);
    // The mark turns a plain number into a reference: 7.0 is written because the list at that
    // index is followed. In the next case index 50 names no map, and the result is null.
    marked.get()->kind |= DS_MARK_LIST;
    EXPECT_EQ(Stringify(marked), "[ 7.0 ]");
    TV dangling = R(50);
    dangling.get()->kind |= DS_MARK_MAP;
    EXPECT_EQ(Stringify(dangling), "null");
}

TEST_F(JsonBuiltins, StringifyStopsAtTheDepthLimitAndStaysReadable)
{
    TV deep = ArrayOf({R(1)});
    // Together with the innermost array this makes 301 levels, more than the writer follows. It
    // replaces what lies deeper with null but still closes the brackets, and json_parse confirms
    // that the result is complete text within its own depth limit.
    for (int i = 0; i < 300; ++i) deep = ArrayOf({deep});
    const std::string text = Stringify(deep);
    EXPECT_NE(text.find("null"), std::string::npos);
    TV back = Call("json_parse", {S(text.c_str())});
    EXPECT_EQ(back.get()->Kind(), VALUE_ARRAY);
}

TEST_F(JsonBuiltins, ParseValues)
{
    // The last two elements differ only in their digits. With digits between the markers the
    // string becomes a 64-bit integer; with none it stays an ordinary string.
    TV array = Call("json_parse", {S("[1,\"a\",{\"b\":true},null,\"@i64@20000000000001$i64$\",\"@i64@$i64$\"]")});
    ASSERT_EQ(array.get()->Kind(), VALUE_ARRAY);
    RefDynamicArrayOfRValue* items = array.get()->pArray;
    ASSERT_EQ(items->m_length, 6);
    EXPECT_EQ(items->m_items[0].Kind(), VALUE_REAL);
    EXPECT_EQ(items->m_items[0].val, 1.0);
    EXPECT_STREQ(items->m_items[1].pRefString->m_text, "a");
    ASSERT_EQ(items->m_items[2].Kind(), VALUE_OBJECT);
    PTObjectBase* object = items->m_items[2].pObj;
    EXPECT_STREQ(object->m_className, "___struct___");
    RValue* b = object->FindValueByName("b");
    ASSERT_NE(b, nullptr);
    // Booleans come back as the reals 1 and 0, so text that held true does not return to true when
    // it is written again.
    EXPECT_EQ(b->Kind(), VALUE_REAL);
    EXPECT_EQ(b->val, 1.0);
    EXPECT_EQ(items->m_items[3].Kind(), VALUE_PTR);
    EXPECT_EQ(items->m_items[4].Kind(), VALUE_INT64);
    EXPECT_EQ(items->m_items[4].v64, (int64_t(1) << 53) + 1);
    EXPECT_STREQ(items->m_items[5].pRefString->m_text, "@i64@$i64$");

    EXPECT_EQ(Number(Call("json_parse", {S("true")})), 1);
    // Text after a complete value is ignored here. A string without text gives undefined and
    // raises nothing, unlike the empty string in ParseErrors.
    EXPECT_EQ(Number(Call("json_parse", {S("12 junk")})), 12);
    EXPECT_TRUE(IsUndefined(Call("json_parse", {TV::NullString()})));
}

// A null at the top counts as an error, although a null inside an array is accepted. A number is
// refused outright, whereas json_decode would turn it into text first.
TEST_F(JsonBuiltins, ParseErrors)
{
    struct Case {
        const char* name;
        TV argument;
        const char* message;
    };
    const Case cases[] = {
        {"null", S("null"), "JSON parse error"},
        {"empty text", S(""), "JSON parse error"},
        {"broken text", S("{\"a\":"), "JSON parse error"},
        {"a number", R(1), "json_parse : expects a string argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        EXPECT_EQ(Raised("json_parse", {c.argument}), c.message);
        testing::internal::GetCapturedStdout();
    }
}

// The form needs both markers and at least one character between them. The digits are read as 64
// bits, so sixteen F give -1; a 0x prefix is allowed; and "zz" is still recognised as the form but
// has the value 0.
TEST_F(JsonBuiltins, Int64TextForm)
{
    struct Case {
        const char* text;
        bool isForm;
        int64_t value;
    };
    const Case cases[] = {
        {"@i64@20000000000001$i64$", true, (int64_t(1) << 53) + 1},
        {"@i64@FFFFFFFFFFFFFFFF$i64$", true, -1},
        {"@i64@0x1f$i64$", true, 31},
        {"@i64@zz$i64$", true, 0},
        {"@i64@$i64$", false, 0},
        {"@i64@12", false, 0},
        {"i64@12$i64$", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int64_t value = 0;
        EXPECT_EQ(Json_ReadInt64Text(c.text, std::strlen(c.text), &value), c.isForm);
        if (c.isForm) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST_F(JsonBuiltins, SecureMapText)
{
    const double map = NewMap();
    Call("ds_map_add", {R(map), S("score"), R(10)});
    // The text is passed by address so that the function can replace it, which is why it starts as
    // an allocated string and not as a literal.
    char* text = PTStrDup("old");
    DsMapToJsonText(int32_t(map), &text);
    EXPECT_STREQ(text, "{ \"score\": 10.0 }");
    // An unknown map leaves the earlier text in place, so a caller does not lose what it had.
    DsMapToJsonText(999, &text);
    EXPECT_STREQ(text, "{ \"score\": 10.0 }");
    const int32_t copy = JsonTextToDsMap(text);
    // The last text belongs to the test and is freed here. The map read from it stays usable, as
    // the check of "score" afterwards shows.
    MemoryManager::Free(text);
    ASSERT_GE(copy, 0);
    EXPECT_EQ(Member(GetDsMapByIndex(copy), "score")->val, 10.0);
    testing::internal::CaptureStdout();
    // "[1]" is valid JSON but not an object, so it cannot become a map and gives -1 just like the
    // unfinished text.
    EXPECT_EQ(JsonTextToDsMap("[1]"), -1);
    EXPECT_EQ(JsonTextToDsMap("{"), -1);
    testing::internal::GetCapturedStdout();
}

} // namespace
