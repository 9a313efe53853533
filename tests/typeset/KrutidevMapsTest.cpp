// The Krutidev lookup map and matra map as start-up fills them: runs packed 16 bits a code point
// against their Krutidev codes, the table's size by run length, and the matras.

#include "TypesetTestSupport.h"
#include "typeset/KrutidevInternal.h"

using namespace twl;
using namespace typeset;

namespace {

// Checks the two Krutidev maps through the scripts that return them. Lookup packs a run of code
// points with Krutidev_PackRun and finds its codes under that int64 key; the test compares sample
// runs, then counts the keys by run length and probes the matra map.
class KrutidevMaps : public TypesetTest {
public:
    static Value Lookup(std::initializer_list<uint16_t> run)
    {
        const Value map = Run(twl_Script___typeset_get_krutidev_lookup_map);
        return Run(f_ds_map_find_value, map, Int64(Krutidev_PackRun(std::data(run), int(run.size()))));
    }
};

TEST_F(KrutidevMaps, TheLookupMapPacksRunsAndHoldsEachPairOnce)
{
    struct Case {
        const char* name;
        std::initializer_list<uint16_t> run;
        std::string codes;
    };
    // Runs that begin alike need separate keys: ka alone gives 100, with a virama 68, and with a
    // second ka 244. The short-i sign, 0x093F, has no entry alone, though the same point, 2367, is
    // a key of the matra map below.
    for (const Case& c : std::initializer_list<Case>{
             {"ka virama", {0x0915, 0x094D}, "[ 68 ]"},
             {"ka alone", {0x0915}, "[ 100 ]"},
             {"ka virama ka", {0x0915, 0x094D, 0x0915}, "[ 244 ]"},
             {"row 67: three codes", {0x0922, 0x094D, 0x0930}, "[ 60,170,170 ]"},
             {"row 77: three codes", {0x0913}, "[ 118,107,115 ]"},
             {"row 78: three codes", {0x0914}, "[ 118,107,83 ]"},
             {"row 98: three codes", {0x091A, 0x0948}, "[ 112,107,83 ]"},
             {"row 40: four points", {0x0924, 0x094D, 0x0924, 0x094D}, "[ 217 ]"},
             {"row 52: four points", {0x0915, 0x094D, 0x0937, 0x094D}, "[ 123 ]"},
             {"row 54: four points", {0x0924, 0x094D, 0x0930, 0x094D}, "[ 171 ]"},
             {"hyphen-minus", {0x002D}, "[ 38 ]"},
             {"micro sign", {0x00B5}, "[ 38 ]"},
             {"full stop", {0x002E}, "[ 45 ]"},
             {"the short-i sign alone", {0x093F}, "undefined"},
         }) {
        SCOPED_TRACE(c.name);
        const Value codes = Lookup(c.run);
        EXPECT_EQ(codes.IsUndefined() ? "undefined" : codes.ToText(), c.codes);
    }

    const Value map = Run(twl_Script___typeset_get_krutidev_lookup_map);
    const Value keys = Run(f_ds_map_keys_to_array, map);
    // Must stop the test on a mismatch, since the loop below indexes exactly 168 keys.
    ASSERT_EQ(Length(keys), 168);
    // Indexed by run length, 1 to 4; entry 0 would count a key whose low 16 bits are zero.
    int byLength[5] = {};
    for (int32_t k = 0; k < 168; ++k) {
        const int64_t key = keys.At(k).ToInt64();
        int length = 0;
        while (length < 4 && ((key >> (16 * length)) & 0xFFFF) != 0) ++length;
        ++byLength[length];
    }
    // 91 + 39 + 35 + 3 = 168, so no key is left over for length 0.
    EXPECT_EQ((std::vector<int>{byLength[1], byLength[2], byLength[3], byLength[4]}),
              (std::vector<int>{91, 39, 35, 3}));

    const Value matras = Run(twl_Script___typeset_get_krutidev_matra_lookup_map);
    EXPECT_EQ(Length(Run(f_ds_map_keys_to_array, matras)), 14);
    for (double key : {58.0, 2367.0, 2380.0}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(KindAndText(Run(f_ds_map_find_value, matras, Real(key))), "bool 1");
    }
    EXPECT_FALSE(bool(Run(f_ds_map_exists, matras, Real(0x0903))));
}

} // namespace
