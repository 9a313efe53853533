// Filter and effect definitions: descriptions read into definitions (a table of the edge
// cases), the definition table across growth and with a forced hash of 0, definitions from a
// game global and by default, and the packer's FEDS chunk read back by the loader.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/GCTestSupport.h"
#include "DataFileWriter.h"
#include "EffectWriter.h"
#include "ShaderTestSupport.h"
#include "core/Array.h"
#include "core/Console.h"
#include "core/VariableAccess.h"
#include "core/VariableNames.h"
#include "draw/EffectsManager.h"
#include "draw/FilterInfo.h"

namespace {

// The check is EXPECT rather than ASSERT because gtest's ASSERT macros return without a value and
// cannot sit in a function that returns one. A text that fails to parse is therefore printed and
// the test goes on with whatever was read.
FilterInfo Parse(const std::string& text)
{
    FilterInfo info;
    EXPECT_TRUE(FilterInfo_Parse(&info, text.c_str())) << text;
    return info;
}

// Wraps parameter members in a complete filter description with one parameter named "p". The
// fields follow a comma, so they must be JSON members with no trailing comma of their own; the
// tail appended here closes the parameter, the list and the description.
std::string Param(const std::string& fields)
{
    return R"({"name": "blur", "type": "filter", "parameters": [{"name": "p", )" + fields + "}]}";
}

TEST(FilterInfo, KindsAndImplementationNames)
{
    struct Case {
        const char* type;
        int32_t kind;
        const char* implementation;
    };
    // An effect keeps its bare name as implementation. An unrecognised type counts as no kind, yet
    // still takes the "_shader" suffix that a filter gets.
    const Case cases[] = {{"filter", kFilterKindFilter, "blur_shader"},
                          {"effect", kFilterKindEffect, "blur"},
                          {"other", kFilterKindNone, "blur_shader"}};
    for (const Case& c : cases) {
        const FilterInfo info = Parse(std::string(R"({"name": "blur", "displayname": "Blur", "type": ")") + c.type +
                                      "\"}");
        EXPECT_EQ(info.kind, c.kind) << c.type;
        EXPECT_EQ(info.implementation, c.implementation) << c.type;
        EXPECT_EQ(info.displayName, "Blur");
    }
}

TEST(FilterInfo, ParameterValueBlocks)
{
    struct Case {
        const char* fields;
        int32_t type;
        std::vector<double> defaults;
        std::vector<double> minimum;
    };
    // Elements times array size gives the number of values. The int row has 1 * 3 = 3, so its
    // fourth default, 10, is dropped, and 8.9 is cut to 8 rather than rounded. The bool row gives
    // a minimum and the texture row a default, and both must come back empty: bools carry no
    // limits here, and a texture is of a type whose defaults are not kept.
    const Case cases[] = {
        // Fewer defaults than values are zero-filled.
        {R"("type": "float", "elements": 4, "defaults": [1, 0.5])", kFilterParamFloat, {1, 0.5, 0, 0}, {}},
        {R"("type": "float", "elements": 1, "default": 0.25, "min": 0, "max": 1)", kFilterParamFloat, {0.25}, {0}},
        // A single default is read only for a single value.
        {R"("type": "float", "elements": 2, "default": 0.25)", kFilterParamFloat, {}, {}},
        {R"("type": "int", "elements": 1, "arraysize": 3, "default": [7, 8.9, 9, 10])", kFilterParamInt, {7, 8, 9}, {}},
        {R"("type": "bool", "elements": 1, "default": true, "min": 0)", kFilterParamBool, {1}, {}},
        {R"("type": "texture", "elements": 1, "default": 3)", kFilterParamOther, {}, {}},
    };
    for (const Case& c : cases) {
        const FilterInfo info = Parse(Param(c.fields));
        // ASSERT, since params[0] below would read past an empty list.
        ASSERT_EQ(info.params.size(), 1u) << c.fields;
        const FilterParam& p = info.params[0];
        EXPECT_EQ(p.type, c.type) << c.fields;
        EXPECT_EQ(p.defaults, c.defaults) << c.fields;
        EXPECT_EQ(p.minimum, c.minimum) << c.fields;
    }
}

TEST(FilterInfo, MalformedParametersAreSkipped)
{
    // In order: an element that is not an object, more than 16 elements, a negative count, an
    // array size over 1024, and an array size that is not a number. None of them may fail the
    // whole description, because Parse expects success.
    const char* malformed[] = {
        R"(5)",
        R"({"name": "e", "type": "float", "elements": 17})",
        R"({"name": "e", "type": "float", "elements": -1})",
        R"({"name": "a", "type": "float", "elements": 1, "arraysize": 1025})",
        R"({"name": "a", "type": "float", "elements": 16, "arraysize": "many"})",
    };
    // The bad parameter comes first, so finding "kept" proves that reading carries on after a
    // skip. "kept" sits exactly on both limits, 16 elements and an array size of 1024, which makes
    // 16384 values and shows that the limits are inclusive.
    for (const char* element : malformed) {
        const FilterInfo info = Parse(std::string(R"({"name": "blur", "parameters": [)") + element +
                                      R"(, {"name": "kept", "type": "int", "elements": 16, "arraysize": 1024}]})");
        ASSERT_EQ(info.params.size(), 1u) << element;
        EXPECT_EQ(info.params[0].name, "kept");
        EXPECT_EQ(info.params[0].ValueCount(), 16u * 1024u);
    }
}

TEST(FilterInfo, SamplerOptionsAndDefaults)
{
    // The unknown word "x" stands between two known options, so it must be passed over without
    // ending the scan. The default is a single string, yet it lands in a list of one.
    const FilterInfo sampler = Parse(
        Param(R"("type": "sampler", "elements": 1, "default": "spr_noise", "options": "filter|x|repeat")"));
    EXPECT_TRUE(sampler.params[0].repeat);
    EXPECT_TRUE(sampler.params[0].filter);
    EXPECT_EQ(sampler.params[0].samplerDefaults, std::vector<std::string>{"spr_noise"});
    // The same option words on a float parameter leave both flags clear, as they apply to
    // samplers.
    const FilterInfo floats = Parse(Param(R"("type": "float", "elements": 1, "options": "filter|repeat")"));
    EXPECT_FALSE(floats.params[0].repeat);
    EXPECT_FALSE(floats.params[0].filter);
}

TEST(FilterInfo, TextThatIsNotJsonSetsNothing)
{
    // One object serves both calls. The first text is cut off and reports failure; the second is
    // valid JSON whose top level is not an object, which counts as success but still sets no name.
    FilterInfo info;
    EXPECT_FALSE(FilterInfo_Parse(&info, "{\"name\": "));
    EXPECT_TRUE(info.name.empty());
    EXPECT_TRUE(FilterInfo_Parse(&info, "[1, 2]"));
    EXPECT_TRUE(info.name.empty());
}

TEST(FilterInfoMap, AThousandNamesAreFoundAcrossGrowth)
{
    FilterInfoMap map;
    for (int i = 0; i < 1000; ++i) {
        const std::string name = "fx_" + std::to_string(i);
        auto info = std::make_unique<FilterInfo>();
        info->name = name;
        map.Insert(name.c_str(), std::move(info));
    }
    EXPECT_EQ(map.Count(), 1000u);
    // 1000 entries in at least 2048 slots keeps the table less than half full.
    EXPECT_GE(map.Capacity(), 2048u);
    for (int i = 0; i < 1000; ++i) {
        const std::string name = "fx_" + std::to_string(i);
        const FilterInfo* found = map.Find(name.c_str());
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(found->name, name);
    }
    // One past the last name inserted, so the search has to end on a miss in a well-filled table.
    EXPECT_EQ(map.Find("fx_1000"), nullptr);
}

TEST(FilterInfoMap, AHashOfZeroIsKeptAndNamesAreCompared)
{
    FilterInfoMap map;
    // Set while the map is empty, so that every entry is stored and looked up under the same hash.
    // With all names colliding on 0, comparing the names is the one thing that tells entries
    // apart, and 0 cannot double as the mark of an empty slot.
    map.SetHashFunction([](const char*) { return 0u; });
    for (const char* name : {"first", "second"}) {
        auto info = std::make_unique<FilterInfo>();
        info->name = name;
        map.Insert(name, std::move(info));
    }
    ASSERT_NE(map.Find("first"), nullptr);
    EXPECT_EQ(map.Find("first")->name, "first");
    EXPECT_EQ(map.Find("second")->name, "second");
    EXPECT_EQ(map.Find("third"), nullptr);
    // The replacement leaves its own name empty. It is still found as "first", so the key is the
    // name passed to Insert and not the one inside the definition. The count stays at 2 because
    // the old entry is replaced.
    auto replacement = std::make_unique<FilterInfo>();
    replacement->displayName = "again";
    map.Insert("first", std::move(replacement));
    EXPECT_EQ(map.Count(), 2u);
    EXPECT_EQ(map.Find("first")->displayName, "again");
}

// Definitions are shared by the whole process and are kept once made, so they are cleared on both
// sides of each test; otherwise a name looked up in one test could answer in the next.
class EffectDefinitions : public testing::Test {
protected:
    void SetUp() override { Effects_Reset(); }
    void TearDown() override { Effects_Reset(); }
};

TEST_F(EffectDefinitions, MadeByDefaultFromTheName)
{
    const FilterInfo* effect = Effects_FindFilterInfo("effect_swirl");
    EXPECT_EQ(effect->kind, kFilterKindEffect);
    EXPECT_EQ(effect->implementation, "effect_swirl");
    EXPECT_EQ(Effects_FindFilterInfo("_effect_swirl")->kind, kFilterKindEffect);
    const FilterInfo* filter = Effects_FindFilterInfo("_filter_grey");
    EXPECT_EQ(filter->kind, kFilterKindFilter);
    EXPECT_EQ(filter->implementation, "_filter_grey_shader");
    // Compares pointers, not contents: a second lookup must return the definition already made.
    EXPECT_EQ(Effects_FindFilterInfo("effect_swirl"), effect) << "made once";
}

TEST_F(EffectDefinitions, ReadFromAGameGlobal)
{
    CollectorTestScope collector;
    // The global's name is the definition's name followed by "_info", so looking up "fx_wave"
    // reads "fx_wave_info". It must be filled before the lookup below.
    const int32_t id = Code_Variable_FindOrAddGlobal("fx_wave_info");
    RValue text;
    RValue_MakeString(&text, R"({"name": "fx_wave", "type": "effect", "parameters": [{"name": "speed",
                                 "type": "float", "elements": 1, "default": 2}]})");
    ASSERT_TRUE(Variable_SetValueObject(GlobalObject, id, ARRAY_INDEX_NONE, &text));
    // The local value is released before the definition is read, so the global has to hold the
    // text by itself.
    RValue_Free(&text);
    const FilterInfo* info = Effects_FindFilterInfo("fx_wave");
    EXPECT_EQ(info->kind, kFilterKindEffect);
    ASSERT_EQ(info->params.size(), 1u);
    EXPECT_EQ(info->params[0].defaults, std::vector<double>{2});
}

std::vector<uint8_t> PackEffects(const std::vector<PackEffect>& effects)
{
    DataFileWriter file;
    Pack_WriteEffects(file, effects);
    file.StringTableHere();
    return file.Finish();
}

TEST_F(EffectDefinitions, PackedChunkReadBack)
{
    std::vector<PackEffect> effects(3);
    effects[0] = {"fx_blur", "", R"({"name": "fx_blur", "type": "filter", "parameters": [{"name": "radius",
                                    "type": "int", "elements": 1, "default": 3}]})"};
    effects[1] = {"fx_ripple", "", R"({"name": "fx_ripple", "type": "effect"})"};
    // The third description is broken on purpose and stands beside two good ones: the load as a
    // whole must still succeed.
    effects[2] = {"fx_broken", "", "{not json"};
    std::vector<uint8_t> image = PackEffects(effects);
    TErrStreamConsole debug;
    {
        // The redirect lasts for this block alone, so the debug console is back in place before
        // the captured text is examined.
        ConsoleRedirect redirect(g_DebugConsole, &debug);
        ASSERT_TRUE(LoadChunk(image, "FEDS", FEDS_Load));
    }
    EXPECT_NE(debug.GetText().find("JSON parse error in filter/effect fx_broken"), std::string::npos)
        << debug.GetText();
    const FilterInfo* blur = Effects_Definitions().Find("fx_blur");
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->implementation, "fx_blur_shader");
    ASSERT_EQ(blur->params.size(), 1u);
    EXPECT_EQ(blur->params[0].defaults, std::vector<double>{3});
    EXPECT_EQ(Effects_Definitions().Find("fx_ripple")->kind, kFilterKindEffect);
    const FilterInfo* broken = Effects_Definitions().Find("fx_broken");
    ASSERT_NE(broken, nullptr) << "a description that does not parse still has its entry";
    // The entry is filed under the name stored in the chunk, while the name field would come from
    // the description, which could not be read.
    EXPECT_EQ(broken->kind, kFilterKindNone);
    EXPECT_TRUE(broken->name.empty());
}

TEST_F(EffectDefinitions, AChunkWhoseOffsetsLeaveItIsRefused)
{
    std::vector<uint8_t> image = PackEffects({{"fx_blur", "", "{}"}});
    // The chunk: its 8-byte header, the version, the count, then the entry's offset.
    const std::vector<uint8_t> tag = {'F', 'E', 'D', 'S'};
    const auto at = std::search(image.begin(), image.end(), tag.begin(), tag.end());
    ASSERT_NE(at, image.end());
    const size_t entry = size_t(at - image.begin()) + 8 + 8;
    // Each kind of damage goes into its own copy of the image, so that one refusal cannot hide the
    // absence of the other. Here all four bytes of the entry's offset become 0xFF, pointing far
    // outside the chunk.
    std::vector<uint8_t> lying = image;
    for (int i = 0; i < 4; ++i) lying[entry + size_t(i)] = 0xFF;
    EXPECT_FALSE(LoadChunk(lying, "FEDS", FEDS_Load));
    std::vector<uint8_t> counted = image;
    // Four bytes before the entry lies the count. Its first byte goes from 1 to 0xFF, so the chunk
    // claims 255 entries while holding one offset.
    counted[entry - 4] = 0xFF;
    EXPECT_FALSE(LoadChunk(counted, "FEDS", FEDS_Load));
}

} // namespace
