// The library's JSON text writer, byte by byte: the pretty and compact forms with sorted members,
// the byte order of names, number texts (negative zero, whole reals, ten decimals, a real too long
// for the runner's formatting area, the non-finite ones quoted), methods left out, escapes, empty
// containers, a root that is no container and a value that holds itself.

#include "InputLibTestSupport.h"
#include "inputlib/players/PlayerRecords.h"

#include <cmath>
#include <limits>

using namespace twl;
using namespace inputlib;

namespace {

// A struct of those members, in that order.
Value Fields(std::initializer_list<std::pair<const char*, Value>> members)
{
    // Members are set by text and not through Name constants, so a test can use member names such
    // as a quote followed by a backslash.
    const Value structure = Struct({});
    for (const auto& [name, value] : members) SetByName(structure, String(name), value);
    return structure;
}

class SnapToJson : public InputLibTest {
protected:
    std::string Text(const Value& value, bool pretty, bool alphabetise = true)
    {
        // Sorting is on unless a test turns it off. The script's own defaults for the last two
        // arguments are not reached through here, which is why one check below calls the script
        // directly.
        return Run(twl_Script___input_snap_to_json, value, Bool(pretty), Bool(alphabetise)).ToText();
    }
};

Value Example()
{
    // The members go in as c, b, a, so an a, b, c result can only come from sorting.
    return Fields({{"c", Struct({})}, {"b", Array(Bool(true), "x"_s)}, {"a", Real(1)}});
}

TEST_F(SnapToJson, PrettyAndCompactForms)
{
    // The writer script serves as the method only because some function is needed; it is not
    // called through the member.
    const Value methodsOnly = Fields({{"m", Method(twl_Script___input_snap_to_json)}});
    const Value withMethod = Fields({{"m", Method(twl_Script___input_snap_to_json)}, {"k", Real(2)}});
    struct Case {
        const char* name;
        Value value;
        bool pretty;
        std::string text;
    };
    // In byte order B (66) comes before _ (95) and a (97), whereas a sort that ignores case would
    // not put B first. A struct with only methods is not treated as empty in the pretty form: its
    // opening and closing line breaks are both written with nothing between them, while a truly
    // empty struct gives {}.
    const Case cases[] = {
        {"the example, pretty", Example(), true,
         "{\n    \"a\" : 1,\n    \"b\" : [\n        true,\n        \"x\"\n    ],\n    \"c\" : {}\n}"},
        {"the example, compact", Example(), false, "{\"a\":1,\"b\":[true,\"x\"],\"c\":{}}"},
        {"names in byte order", Fields({{"a", Real(3)}, {"_a", Real(2)}, {"B", Real(1)}}), false,
         "{\"B\":1,\"_a\":2,\"a\":3}"},
        {"empty struct, pretty", Struct({}), true, "{}"},
        {"empty struct, compact", Struct({}), false, "{}"},
        {"empty array, pretty", Array(), true, "[]"},
        {"empty array, compact", Array(), false, "[]"},
        {"methods only, pretty: an empty line", methodsOnly, true, "{\n\n}"},
        {"methods only, compact", methodsOnly, false, "{}"},
        {"a method left out, no stray comma", withMethod, false, "{\"k\":2}"},
        {"nested arrays, pretty", Array(Array(Real(1)), Array()), true, "[\n    [\n        1\n    ],\n    []\n]"},
        {"undefined, false and an int64", Array(Undefined(), Bool(false), Int64(5)), false, "[null,false,5]"},
        {"escapes in values", Array("a\\nb"_s, "l\nf"_s, "c\rr"_s, "t\tb"_s, "q\"q"_s, "/é"_s), false,
         "[\"a\\\\nb\",\"l\\nf\",\"c\\rr\",\"t\\tb\",\"q\\\"q\",\"/é\"]"},
        {"escapes in names", Fields({{"q\"\\", Real(1)}}), false, "{\"q\\\"\\\\\":1}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text(c.value, c.pretty), c.text);
    }
    EXPECT_EQ(Run(twl_Script___input_snap_to_json, Fields({{"k", Real(0.5)}})).ToText(), "{\"k\":0.5}")
        << "one argument: compact";
}

// Every digit of the double nearest 1e300, as the C library's fixed-point conversion gives them.
const std::string kWhole1e300 =
    "1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864"
    "0437044438328838781769425232353604305756447921847867069828483872009265758037378302337947880900593689"
    "53234970799945081119038967640880074652742780142494579258788820056842838115669472196386865459400540160";

TEST_F(SnapToJson, NumberTexts)
{
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double number;
        std::string text;
    };
    // Reals are rounded to ten decimals and then lose their trailing zeros: 2.5e-7 becomes
    // 0.0000002500 and then 0.00000025. Zeros of a whole number stay, as in 100. The sign survives
    // rounding to zero, so -1e-12 gives -0 while 4e-11 gives 0.
    const Case cases[] = {
        {1, "1"},
        {100, "100"},
        {10, "10"},
        {-32769, "-32769"},
        {999999999999999, "999999999999999"},
        {1e15, "1000000000000000"},
        {0.5, "0.5"},
        {-0.0, "-0"},
        {-1e-12, "-0"},
        {4e-11, "0"},
        {1e21, "1000000000000000000000"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.3333333333"},
        {2.5e-7, "0.00000025"},
        {1e300, kWhole1e300},
        {-1e300, "-" + kWhole1e300},
        {infinity, "\"infinity\""},
        {-infinity, "\"-infinity\""},
        {std::nan(""), "\"nan\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The number is wrapped in an array because a root that is no container is reported as an
        // error.
        EXPECT_EQ(Text(Array(Real(c.number)), false), "[" + c.text + "]");
    }
    const Value parsed = Call(f_json_parse, Caller(), nullptr, String(Text(Array(Real(1e300)), true).c_str()));
    EXPECT_TRUE(parsed.At(0) == Real(1e300)) << "the whole text reads back";
    // JSON has no literal for infinity. In quotes the text still parses, but the value comes back
    // as a string and not as a number.
    const Value infinite = Call(f_json_parse, Caller(), nullptr, String(Text(Array(Real(infinity)), true).c_str()));
    EXPECT_EQ(infinite.At(0).ToText(), "infinity") << "as json_stringify's text";
}

TEST_F(SnapToJson, ARootThatIsNoContainerAndAValueThatHoldsItselfAreReported)
{
    for (const Value& root : {Real(5), "text"_s, Undefined()}) {
        SCOPED_TRACE(root.ToText());
        EXPECT_EQ(ErrorOf([&] { Text(root, true); }), "Value not struct or array. Returning empty string\n ");
    }
    const Value inner = Struct({});
    const Value outer = Fields({{"inner", inner}});
    // Closes the loop: outer holds inner, which now holds outer. It can only be done once both
    // exist.
    SetByName(inner, "outer"_s, outer);
    EXPECT_EQ(ErrorOf([&] { Text(outer, false); }), "Value contains itself");
    const Value array = Array(Real(1));
    // The array becomes its own second element, so the writer meets it again while still writing
    // it.
    Call(f_array_push, Caller(), nullptr, array, array);
    EXPECT_EQ(ErrorOf([&] { Text(array, true); }), "Value contains itself");
    const Value shared = Fields({{"k", Real(1)}});
    // The same struct is written twice side by side but never inside itself, so a check that
    // refused any container seen before would wrongly fail here.
    EXPECT_EQ(Text(Array(shared, shared), false), "[{\"k\":1},{\"k\":1}]") << "a value met twice is no cycle";
    // Takes outer out of inner again, so the two structs no longer hold each other when the test
    // ends.
    SetByName(inner, "outer"_s, Undefined());
}

} // namespace
