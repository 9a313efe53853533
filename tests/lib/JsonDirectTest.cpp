// json_parse and json_stringify go between text and values without the JSON library's tree.
// Each is held against the tree path it replaced, which stays in the library for its other
// callers: the same values from the same texts (the fuzz corpus and a table of the parser's
// corners), the same parser messages, and the same text from the same values.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "DsTestSupport.h"
#include "core/Array.h"
#include "core/ObjectTable.h"
#include "core/VariableMap.h"
#include "core/VariableNames.h"
#include "lib/JsonBuiltins.h"
#include "lib/JsonObject.h"
#include "lib/JsonTokener.h"
#include "lib/JsonValues.h"

namespace {

class JsonDirect : public DsFixture {
protected:
    void SetUp() override
    {
        DsFixture::SetUp();
        RegisterJsonFunctions();
    }
};

// The values side by side: kinds, payloads, struct classes and members in their order, elements.
std::string Difference(const RValue* a, const RValue* b, const std::string& at)
{
    // The raw kind is compared, with its marks, so a plain number and a nested list with the same
    // index count as different.
    if (a->kind != b->kind) return at + ": kind " + std::to_string(a->kind) + " vs " + std::to_string(b->kind);
    switch (a->Kind()) {
    case VALUE_REAL:
        // The bytes are compared and not the numbers: 0.0 and -0.0 must differ here, although ==
        // calls them equal, and two NaN with the same bits must match, although == says they do
        // not.
        if (std::memcmp(&a->val, &b->val, sizeof a->val) != 0)
            return at + ": " + std::to_string(a->val) + " vs " + std::to_string(b->val);
        return {};
    case VALUE_INT64:
        return a->v64 == b->v64 ? std::string() : at + ": int64 differs";
    case VALUE_PTR:
        return a->ptr == b->ptr ? std::string() : at + ": pointer differs";
    case VALUE_STRING: {
        const std::string ta = a->AsString();
        const std::string tb = b->AsString();
        return ta == tb ? std::string() : at + ": \"" + ta + "\" vs \"" + tb + "\"";
    }
    case VALUE_ARRAY: {
        const RefDynamicArrayOfRValue* x = a->AsArray();
        const RefDynamicArrayOfRValue* y = b->AsArray();
        if (x->m_length != y->m_length) return at + ": array length differs";
        for (int32_t i = 0; i < x->m_length; ++i) {
            // The path grows on the way down, so a difference is reported by its place, for
            // example "$[2].b: int64 differs". The first one found ends the search.
            std::string d = Difference(&x->m_items[i], &y->m_items[i], at + "[" + std::to_string(i) + "]");
            if (!d.empty()) return d;
        }
        return {};
    }
    case VALUE_OBJECT: {
        PTObjectBase* x = a->AsObject();
        PTObjectBase* y = b->AsObject();
        // A missing class name is treated as an empty one, because strcmp must not be given a null
        // pointer.
        if (std::strcmp(x->m_className ? x->m_className : "", y->m_className ? y->m_className : "") != 0)
            return at + ": class differs";
        std::vector<std::pair<int32_t, RValue*>> mx;
        std::vector<std::pair<int32_t, RValue*>> my;
        // Both member lists are collected in the order of iteration and then compared position by
        // position. Equal members in another order are therefore a difference, which matters for
        // repeated keys.
        VariableMap_ForEach(x->m_variables, [&](int32_t id, RValue* v) { mx.emplace_back(id, v); });
        VariableMap_ForEach(y->m_variables, [&](int32_t id, RValue* v) { my.emplace_back(id, v); });
        if (mx.size() != my.size()) return at + ": member count differs";
        for (size_t i = 0; i < mx.size(); ++i) {
            if (mx[i].first != my[i].first) return at + ": member order differs";
            std::string d = Difference(mx[i].second, my[i].second, at + "." + Code_Variable_GetName(x, mx[i].first));
            if (!d.empty()) return d;
        }
        return {};
    }
    default:
        // Undefined carries nothing beyond its kind, so equal kinds are enough here.
        return {};
    }
}

struct Parsed {
    bool ok = false;
    TV value;
    std::string output;
};

// The reference for the comparisons: text to tree, then tree to value. The capture ends before the
// conversion, so the output holds the parser's messages and nothing else.
Parsed ThroughTree(const std::string& text)
{
    Parsed p;
    testing::internal::CaptureStdout();
    json_tokener_error error;
    json_object* tree = json_tokener_parse(text.c_str(), &error);
    p.output = testing::internal::GetCapturedStdout();
    // Success alone is not enough: the text "null" parses without an error but gives no tree, and
    // json_parse treats that as a failure.
    p.ok = error == json_tokener_success && tree;
    if (p.ok) JsonToValue(p.value.get(), tree);
    // The tree is released after the conversion, which still reads from it.
    json_object_put(tree);
    return p;
}

Parsed Direct(const std::string& text)
{
    Parsed p;
    // The result starts as undefined, so a parse that fails leaves a value that can be destroyed
    // normally.
    RValue_MakeUndefined(p.value.get());
    testing::internal::CaptureStdout();
    p.ok = JsonValues_Parse(text.c_str(), p.value.get());
    p.output = testing::internal::GetCapturedStdout();
    return p;
}

std::vector<std::string> CorpusTexts()
{
    std::vector<std::string> texts;
    // The path starts from the tests' source folder, so it does not depend on where the program is
    // run. A missing folder makes the iterator throw, which fails the test.
    const std::filesystem::path corpus = std::filesystem::path(TESTS_SOURCE_DIR) / "../fuzz/corpus/json";
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        // Binary mode keeps the bytes as they are; translated line ends would change the texts on
        // some platforms.
        std::ifstream in(entry.path(), std::ios::binary);
        texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return texts;
}

} // namespace

TEST_F(JsonDirect, ParseMakesWhatTheTreeMade)
{
    std::vector<std::string> texts = CorpusTexts();
    // An empty corpus folder would otherwise go unnoticed, with the test passing on the corner
    // table alone.
    ASSERT_FALSE(texts.empty());
    // The table gives no expected results, because whatever the tree path makes of a text is the
    // right answer. It can therefore include malformed numbers, broken escapes and bytes that are
    // not valid UTF-8 without settling what they mean.
    const char* corners[] = {
        "{\"a\":1,\"b\":2,\"a\":3}",                          // a repeated key moves to the end
        "{\"k\":{\"x\":1},\"j\":[1,2],\"k\":[3],\"z\":null}", // a repeated container
        "[1, 2.5, -0, 1e400, -1e400, 1e-400, 12-3, 1.2.3, 9223372036854775808, -2147483649, 2147483647]",
        "[0.1, -0.0, 123.450000, 999999999999999, 0.000000000000001, 1.0000000000000002, 00.5, 1., -1.5e1, 7.5+1]",
        "['single', \"dou\\\"ble\", \"\\u00e9\\ud83d\\ude00\\ud800x\\u0041\", \"a\\u0000b\"]",
        "/* lead */ {\"a\" : tRuE, 'b': FALSE, \"c\": NULL} // trail",
        "{\"t\":[1,2,],\"u\":{\"v\":1,},}",
        "\"@i64@20000000000001$i64$\"",
        "{\"big\":\"@i64@ffffffffffffffff$i64$\",\"not\":\"@i64@zz$i64$\"}",
        "[[[[[[[[[[[[]]]]]]]]]]]]",
        "{\"\xC0\xA2\":1}",
        "123abc",
        "\"unterminated",
        "{\"a\" 1}",
        "[1 2]",
        "nul",
        "null",
        "",
        "-",
        "{\"a\":}",
        "[1,2,3] trailing text",
        "[1,2,3] /* a comment after the value */",
        "[1,2,3] /x",
        " \t\r\n{ \"k\\u0000x\" : \"v\\u0000w\", \"e\" : \"\\ud83d\\\\\\ude00\" } ",
        "{\"a\":[{\"b\":[true,false,null,\"\\/\\b\\f\\n\\r\\t\"]}],\"c\":{}, \"d\":[]}",
        // names with and without escapes at every depth, each held while deeper ones are read
        "{\"o\\u0041\":{\"i\\n\":{\"\\u00e9\":1,\"p\":[\"s\\t\"]},\"p\":2},\"q\\t\":3,\"r\":{\"\\\"\":4}}",
        "[True, nULL]",
        "[1,]",
        "{\"a\":1,}",
        "{\"a\":1 \"b\":2}",
        "[\"\\x\"]",
        "[\"\\u12G4\"]",
        "\"\xE2\x82\xAC euro \xC3\"",
    };
    for (const char* corner : corners) texts.emplace_back(corner);
    std::string deep;
    // Two hundred brackets are opened and none is closed, so both parsers must give up on deep
    // nesting in the same way and with the same messages.
    for (int i = 0; i < 200; ++i) deep += "[";
    texts.push_back(deep);
    std::string wide = "{";
    // A hundred members share forty names. k0 to k19 appear three times and k20 to k39 twice, so
    // k0 ends with the value 80 and k39 with 79. This tests replacing members in an object with
    // many of them.
    for (int i = 0; i < 100; ++i) wide += (i ? ",\"k" : "\"k") + std::to_string(i % 40) + "\":" + std::to_string(i);
    texts.push_back(wide + "}");

    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 80));
        Parsed tree = ThroughTree(text);
        Parsed direct = Direct(text);
        EXPECT_EQ(direct.ok, tree.ok);
        EXPECT_EQ(direct.output, tree.output);
        // Values are compared when both paths succeed; if just one does, the check of ok above has
        // already reported it.
        if (tree.ok && direct.ok) {
            EXPECT_EQ(Difference(direct.value.get(), tree.value.get(), "$"), "");
        }
    }
}

TEST_F(JsonDirect, ParseFailuresRaiseAsBefore)
{
    for (const char* text : {"null", "{", "[1,"}) {
        SCOPED_TRACE(text);
        testing::internal::CaptureStdout();
        EXPECT_EQ(Raised("json_parse", {S(text)}), "JSON parse error");
        testing::internal::GetCapturedStdout();
    }
}

TEST_F(JsonDirect, StringifyWritesWhatTheTreeWrote)
{
    // A struct of every kind of member, arrays nested and shared, a struct inside itself, marked
    // maps and lists with keys that read as the same text, and numbers at their edges.
    PTObjectBase* object = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    PTObjectBase_MakePlainObject(object);
    TV self = TV::Object(object);
    // The list aims at the edges of number formatting. 9007199254740993.0 cannot be held by a
    // double and is stored as 9007199254740992, and 4.9e-324 is the smallest positive double.
    const double reals[] = {0.0,
                            -0.0,
                            1.0,
                            -5.0,
                            0.37,
                            1e-5,
                            123456789.125,
                            1e20,
                            1e32,
                            9007199254740993.0,
                            1.0 / 3.0,
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            4.9e-324};
    TV numbers = TV::Undefined();
    RValue_MakeArray(numbers.get(), Array_Create());
    for (size_t i = 0; i < std::size(reals); ++i) {
        TV r = R(reals[i]);
        RValue_ArraySetElement(numbers.get(), r.get(), nullptr, int32_t(i));
    }
    object->AddValue("numbers", numbers.get(), MEMBER_ATTRIBUTES_DEFAULT);
    object->AddString("text", "quote\" slash/ back\\ tab\t nl\n bell\x07 \xC3\xA9", MEMBER_ATTRIBUTES_DEFAULT);
    TV ints[] = {TV::Int32(-7),
                 TV::Int64(5),
                 TV::Int64(int64_t(1) << 40),
                 TV::Int64((int64_t(1) << 53) + 1),
                 TV::Int64(INT64_MIN),
                 TV::Ref(3),
                 TV::Bool(1),
                 TV::Bool(0),
                 TV::Undefined(),
                 TV::Ptr(nullptr),
                 TV::NullString(),
                 TV::OfKind(VALUE_NULL)};
    for (size_t i = 0; i < std::size(ints); ++i)
        object->AddValue(("v" + std::to_string(i)).c_str(), ints[i].get(), MEMBER_ATTRIBUTES_DEFAULT);
    object->AddValue("self", self.get(), MEMBER_ATTRIBUTES_DEFAULT);
    TV empty = TV::Undefined();
    RValue_MakeArray(empty.get(), Array_Create());
    object->AddValue("empty", empty.get(), MEMBER_ATTRIBUTES_DEFAULT);
    PTObjectBase* inner = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    PTObjectBase_MakePlainObject(inner);
    object->AddObject("inner", inner, MEMBER_ATTRIBUTES_DEFAULT);

    TV map = Call("ds_map_create");
    Call("ds_map_add", {map, R(1), S("one")});
    Call("ds_map_add", {map, S("1"), S("one as text")});
    Call("ds_map_add", {map, S("k"), R(2)});
    TV list = Call("ds_list_create");
    Call("ds_list_add", {list, R(1), S("two")});
    // The map is added as a plain number, its index. Marking position 2, counted from 0, is what
    // makes the writer go into the map.
    Call("ds_list_add", {list, map});
    Call("ds_list_mark_as_map", {list, R(2)});
    TV outer = Call("ds_map_create");
    Call("ds_map_add_list", {outer, S("list"), list});
    // The mark is set on a copy, so outer itself stays an ordinary number. The copy is used as a
    // member of the struct and again as a value at the top.
    TV marked = outer;
    marked.get()->kind |= DS_MARK_MAP;
    object->AddValue("map", marked.get(), MEMBER_ATTRIBUTES_DEFAULT);

    const TV values[] = {self, numbers, R(2.5), S("plain"), TV::Undefined(), TV::Int64(-2147483648LL), marked};
    for (const TV& value : values) {
        json_object* tree = DsValueToJson(value.get());
        const char* treeText = json_object_to_json_string(tree);
        // The text belongs to the tree, so it is copied before the tree is released. A null
        // pointer stands for the value null and is compared as that word.
        const std::string expected = treeText ? treeText : "null";
        json_object_put(tree);
        EXPECT_EQ(Text(Call("json_stringify", {value})), expected);
    }
    // The struct holds itself through this member. Clearing it breaks the circle, so the struct no
    // longer keeps itself alive after the test.
    RValue_MakeUndefined(object->FindValueByName("self"));
}

TEST_F(JsonDirect, NewNamesAreNumberedMemberByMember)
{
    // A conversion that adds each member once its value is converted numbers a nested struct's
    // names after the members before it and before its own member's name.
    const char* names[] = {"direct_order_a", "direct_order_c", "direct_order_b", "direct_order_d"};
    // The test needs names that nobody has used yet, since a known name keeps its old number and
    // would upset the order. A negative result means that the name is still unknown.
    for (const char* name : names) ASSERT_LT(Code_Variable_FindInstance(name), 0) << name;
    Parsed parsed = Direct("{\"direct_order_a\":1,\"direct_order_b\":{\"direct_order_c\":2},\"direct_order_d\":3}");
    ASSERT_TRUE(parsed.ok);
    for (size_t i = 1; i < std::size(names); ++i) {
        SCOPED_TRACE(names[i]);
        // The array lists the names in their expected order: a, then c, which lies inside b and is
        // numbered while b's value is converted, then b itself, then d.
        EXPECT_LT(Code_Variable_FindInstance(names[i - 1]), Code_Variable_FindInstance(names[i]));
    }
}

TEST_F(JsonDirect, ShortTextsOutliveTheParse)
{
    // Short texts met again share one holder; each value keeps its own reference to it.
    std::string text = "[";
    // The texts repeat as a, b, c, so elements 0 and 3 are both "a" and must share one holder.
    // Three hundred of them plus the long text and the empty one make 302 elements.
    for (int i = 0; i < 300; ++i) text += (i ? ",\"" : "\"") + std::string(1, char('a' + i % 3)) + "\"";
    text += ", \"a text longer than sixteen bytes\", \"\"]";
    Parsed parsed = Direct(text);
    ASSERT_TRUE(parsed.ok);
    RefDynamicArrayOfRValue* array = parsed.value.get()->AsArray();
    ASSERT_EQ(array->m_length, 302);
    EXPECT_EQ(array->m_items[0].AsRefString(), array->m_items[3].AsRefString());
    EXPECT_STREQ(array->m_items[300].AsString(), "a text longer than sixteen bytes");
    EXPECT_STREQ(array->m_items[301].AsString(), "");
    TV kept = TV::Undefined();
    RValue_CopyWithRef(kept.get(), &array->m_items[3]);
    // Replacing the value lets go of the array, so the array pointer must not be used after this
    // line. The copy taken just before has its own reference, which keeps the shared "a" readable.
    parsed.value = TV::Undefined();
    EXPECT_STREQ(kept.get()->AsString(), "a");
}
