// Distance-field fonts: DejaVu Sans baked at 32 pixels per em with a range of 4; the description's
// members against the atlas, the field's one-half level against FreeType's own coverage of the
// outline at that size, the kerning against the face's; and the game.json key through the
// packer's reader (the sprite, its tags, its refusals).

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "GameDescription.h"
#include "MsdfFontWriter.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// The tests need this font installed at this path; Bytes gives an empty vector when the file is
// absent.
const fs::path kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<uint8_t> Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Baked {
    MsdfAtlas atlas;
    json description;
};
// Only name and ranges are set, so the size of 32 and the range of 4 checked below are the
// defaults of PackMsdfFont. A failed bake is reported with EXPECT because gtest's ASSERT macros
// can be used only in functions that return void.
Baked Bake(std::vector<std::pair<uint32_t, uint32_t>> ranges)
{
    PackMsdfFont font;
    font.name = "fnt_msdf";
    font.ranges = std::move(ranges);
    Baked baked;
    std::string error;
    EXPECT_TRUE(MsdfFont_Bake(Bytes(kFace), font, &baked.atlas, &error)) << error;
    baked.description = json::parse(baked.atlas.description);
    return baked;
}

// The result points into `description`, so the caller has to keep that alive while using it. Null
// means that the code has no glyph.
const json* GlyphOf(const json& description, uint32_t code)
{
    for (const json& glyph : description["glyphs"])
        if (glyph["unicode"] == code) return &glyph;
    return nullptr;
}

// FreeType's face at 32 pixels per em, for the reference coverage and kerning.
struct Reference {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // FreeType does not copy the buffer given to FT_New_Memory_Face, so the bytes are a member and
    // live until after the destructor has released the face.
    std::vector<uint8_t> bytes = Bytes(kFace);
    Reference()
    {
        FT_Init_FreeType(&library);
        FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face);
        // A width of 0 means the same as the height, so the face is 32 pixels per em both ways.
        FT_Set_Pixel_Sizes(face, 0, 32);
    }
    ~Reference()
    {
        // The face belongs to the library and goes first; FT_Done_FreeType would release it too,
        // and a later FT_Done_Face would use freed memory.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
};

TEST(MsdfFontWriter, TheDescriptionsMembersMatchTheAtlas)
{
    const Baked baked = Bake({{65, 90}});
    const json& d = baked.description;
    EXPECT_EQ(d["atlas"]["size"], 32);
    EXPECT_EQ(d["atlas"]["distanceRange"], 4);
    EXPECT_EQ(d["atlas"]["width"], baked.atlas.width);
    EXPECT_EQ(d["atlas"]["height"], baked.atlas.height);
    EXPECT_EQ(baked.atlas.rgba.size(), size_t(baked.atlas.width * baked.atlas.height * 4));
    Reference reference;
    // FreeType gives scaled metrics in 1/64 pixel. Dividing by 64 gives pixels and by 32 gives
    // ems, so 2048 would be 1 em.
    EXPECT_DOUBLE_EQ(d["metrics"]["lineHeight"].get<double>(), double(reference.face->size->metrics.height) / 64 / 32);
    EXPECT_EQ(d["glyphs"].size(), 27u) << "A to Z and the space";
    const json* space = GlyphOf(d, 32);
    ASSERT_NE(space, nullptr);
    EXPECT_FALSE(space->contains("atlasBounds")) << "no field";
    FT_Load_Char(reference.face, 'A', FT_LOAD_NO_HINTING);
    for (uint32_t code = 65; code <= 90; ++code) {
        SCOPED_TRACE(code);
        const json* glyph = GlyphOf(d, code);
        ASSERT_NE(glyph, nullptr);
        const json& plane = (*glyph)["planeBounds"];
        const json& atlas = (*glyph)["atlasBounds"];
        // The atlas rectangle lies half a texel outside the field's samples, the plane's on them.
        const double atlasWidth = atlas["right"].get<double>() - atlas["left"].get<double>();
        const double planeWidth = 32 * (plane["right"].get<double>() - plane["left"].get<double>());
        // The 2 is one texel on each side. planeBounds is in ems, hence the factor 32.
        EXPECT_DOUBLE_EQ(atlasWidth, planeWidth + 2);
        EXPECT_DOUBLE_EQ(atlas["top"].get<double>() - atlas["bottom"].get<double>(),
                         32 * (plane["top"].get<double>() - plane["bottom"].get<double>()) + 2);
        EXPECT_GE(atlas["left"].get<double>(), 0);
        EXPECT_LE(atlas["top"].get<double>(), baked.atlas.height);
        // Hinting could round the advance to whole pixels, and the comparison with the
        // description's advance would then fail.
        FT_Load_Char(reference.face, code, FT_LOAD_NO_HINTING);
        EXPECT_DOUBLE_EQ((*glyph)["advance"].get<double>(), double(reference.face->glyph->advance.x) / 64 / 32);
    }
}

// Along each row of the glyph, the first pixel at or above the field's one half lies within one
// texel of the first pixel FreeType covers at least half, with the outline rendered at that size.
TEST(MsdfFontWriter, TheFieldsHalfLevelFollowsTheOutlineWithinOneTexel)
{
    const Baked baked = Bake({{65, 90}});
    Reference reference;
    for (const uint32_t code : {uint32_t('O'), uint32_t('A'), uint32_t('W')}) {
        SCOPED_TRACE(code);
        const json& glyph = *GlyphOf(baked.description, code);
        // Column x0 has its centre at x0 + 0.5, one texel inside the atlas rectangle, which is the
        // point that planeBounds.left describes. A column c therefore lies at penLeft + (c - x0)
        // pixels from the pen.
        const double x0 = glyph["atlasBounds"]["left"].get<double>() + 0.5;
        // atlasBounds counts upwards from the bottom edge while the rows of rgba are stored from
        // the top, so the height is needed to turn one into the other.
        const double y0 = baked.atlas.height - glyph["atlasBounds"]["top"].get<double>() + 0.5;
        const double penLeft = 32 * glyph["planeBounds"]["left"].get<double>();
        const double penTop = 32 * glyph["planeBounds"]["top"].get<double>();
        FT_Load_Char(reference.face, code, FT_LOAD_NO_HINTING | FT_LOAD_RENDER);
        const FT_Bitmap& coverage = reference.face->glyph->bitmap;
        int compared = 0;
        for (int32_t row = 0; row < int32_t(coverage.rows); ++row) {
            // The row's centre, from the baseline, y up.
            const double y = reference.face->glyph->bitmap_top - row - 0.5;
            // NAN stands for "no such pixel in this row", since 0 and negative numbers are valid
            // positions.
            double covered = NAN;
            for (int32_t column = 0; column < int32_t(coverage.width); ++column)
                if (coverage.buffer[row * coverage.pitch + column] >= 128) {
                    // Measured from the pen to the pixel's centre, the same scale that `inside`
                    // uses, so the two can be subtracted directly.
                    covered = reference.face->glyph->bitmap_left + column + 0.5;
                    break;
                }
            // The atlas row at the same height.
            const int32_t atlasRow = int32_t(std::lround(y0 + (penTop - y)));
            double inside = NAN;
            for (int32_t column = int32_t(x0); column < int32_t(x0) + 64 && column < baked.atlas.width; ++column)
                if (baked.atlas.rgba[size_t((atlasRow * baked.atlas.width + column) * 4)] >= 128) {
                    inside = penLeft + (column - x0);
                    break;
                }
            if (std::isnan(covered) || std::isnan(inside)) continue;
            ++compared;
            EXPECT_LE(std::fabs(covered - inside), 1.0) << "row " << row;
        }
        // Rows where either side found nothing were skipped, so without a minimum the test could
        // pass with no row compared.
        EXPECT_GT(compared, 10);
    }
}

TEST(MsdfFontWriter, KerningIsTheFacesInEms)
{
    const Baked baked = Bake({{65, 90}});
    Reference reference;
    const json& pairs = baked.description["kerning"];
    // With no pairs the loop below would run zero times and check nothing.
    ASSERT_FALSE(pairs.empty());
    bool sawAv = false;
    for (const json& pair : pairs) {
        FT_Vector amount{};
        FT_Get_Kerning(reference.face, FT_Get_Char_Index(reference.face, pair["unicode1"].get<uint32_t>()),
                       FT_Get_Char_Index(reference.face, pair["unicode2"].get<uint32_t>()), FT_KERNING_UNSCALED,
                       &amount);
        // FT_KERNING_UNSCALED gives font units, so dividing by units_per_EM gives ems whatever the
        // pixel size. At 2048 units per em, -128 would be -0.0625.
        EXPECT_DOUBLE_EQ(pair["advance"].get<double>(), double(amount.x) / reference.face->units_per_EM);
        sawAv = sawAv || (pair["unicode1"] == 65 && pair["unicode2"] == 86);
    }
    EXPECT_TRUE(sawAv) << "A then V";
}

TEST(MsdfFontWriter, TheGameJsonKeyMakesATaggedWholeSpriteOrIsRefused)
{
    const fs::path folder = fs::temp_directory_path() / ("msdf_pack_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const auto load = [&](const std::string& fonts, PackGame* game, std::string* error) {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before GameDescription_Load opens it.
        std::ofstream(folder / "game.json") << R"({"name": "msdf", "msdfFonts": )" + fonts + "}";
        return GameDescription_Load((folder / "game.json").string(), game, error);
    };
    PackGame game;
    std::string error;
    ASSERT_TRUE(load(R"([{"name": "fnt_msdf", "family": "DejaVu Sans", "size": 32, "distanceRange": 4,
                          "ranges": [[48, 57]], "tags": ["digits"]}])",
                     &game, &error))
        << error;
    ASSERT_EQ(game.sprites.size(), 1u);
    EXPECT_EQ(game.sprites[0].name, "fnt_msdf");
    ASSERT_EQ(game.sprites[0].frames.size(), 1u);
    // A frame is an index into textures.images, where the atlas is stored like any other sprite
    // image. The glyph rectangles are positions in the full atlas, so trimming its borders would
    // shift them.
    EXPECT_TRUE(game.textures.images[game.sprites[0].frames[0]].whole) << "never trimmed";
    ASSERT_EQ(game.tags.size(), 1u);
    EXPECT_EQ(game.tags[0].first, "fnt_msdf");
    // The packer puts its own tag first and the tags from the description after it.
    EXPECT_EQ(game.tags[0].second, (std::vector<std::string>{"typeset msdf", "digits"}));
    // 48 to 57 are the ten digits; the space is added although the range does not ask for it,
    // which makes 11.
    EXPECT_EQ(json::parse(game.msdfFonts[0].description)["glyphs"].size(), 11u);
    ASSERT_TRUE(Pack_WriteMsdfDescriptions(game, folder.string(), &error)) << error;
    EXPECT_TRUE(fs::exists(folder / "fnt_msdf.json"));

    // A distance range of 5, a font with neither family nor file, an unknown key, and a file that
    // does not exist. The last message also gives the font's name in brackets after the index.
    const struct {
        const char* fonts;
        const char* error;
    } refused[] = {
        {R"([{"name": "a", "family": "DejaVu Sans", "distanceRange": 5}])", "msdfFonts[0].distanceRange"},
        {R"([{"name": "a"}])", "msdfFonts[0]"},
        {R"([{"name": "a", "family": "DejaVu Sans", "spread": 2}])", "msdfFonts[0]"},
        {R"([{"name": "a", "file": "missing.ttf"}])", "msdfFonts[0] (a): cannot read"},
    };
    for (const auto& [fonts, where] : refused) {
        SCOPED_TRACE(fonts);
        PackGame bad;
        EXPECT_FALSE(load(fonts, &bad, &error));
        EXPECT_NE(error.find(where), std::string::npos) << error;
    }
    fs::remove_all(folder);
}

} // namespace
