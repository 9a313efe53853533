// The packer's distance-field font through the library's MSDF loader: DejaVu Sans baked at 32
// pixels per em with a range of 4 into the test game's sprite, its description written where the
// loader looks; the record's rows, space and kerning as the face gives them.

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "MsdfFontWriter.h"
#include "TypesetTestSupport.h"
#include "lib/LoadSave.h"
#include "typeset/ModelInternal.h"

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace {

namespace Column = TypesetGlyphColumn;

constexpr int kSprite = 2; // after the common game's two

class MsdfPackedFont : public TypesetFontTest {
protected:
    void AddToGame(PackGame& game) override
    {
        PackMsdfFont font;
        font.name = "fnt_msdf_packed";
        font.ranges = {{65, 90}};
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        const std::vector<uint8_t> face{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        MsdfAtlas atlas;
        std::string error;
        ASSERT_TRUE(MsdfFont_Bake(face, font, &atlas, &error)) << error;
        PackSprite sprite;
        sprite.name = font.name;
        sprite.width = atlas.width;
        sprite.height = atlas.height;
        sprite.frames.push_back(
            Pack_AddImage(&game.textures, font.name, "default", atlas.width, atlas.height, std::move(atlas.rgba)));
        game.textures.images[sprite.frames.back()].whole = true;
        game.sprites.push_back(sprite);
        m_description = atlas.description;
    }
    void SetUp() override
    {
        TypesetFontTest::SetUp();
        m_root = std::filesystem::temp_directory_path() / ("typeset_msdf_packed_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_root);
        LoadSave_SetDirectories(m_root.c_str(), m_root.c_str());
        std::ofstream(m_root / "fnt_msdf_packed.json") << m_description;
    }
    void TearDown() override
    {
        LoadSave_SetDirectories("", "");
        std::filesystem::remove_all(m_root);
        TypesetFontTest::TearDown();
    }

    std::string m_description;
    std::filesystem::path m_root;
};

TEST_F(MsdfPackedFont, TheLoaderReadsThePackersDescription)
{
    Run(twl_Script___typeset_font_add_msdf_from_project, Real(kSprite));
    EXPECT_EQ(NewLines(), Lines{}) << "the space is in it";
    const Value font = Run(f_ds_map_find_value, FontMap(), "fnt_msdf_packed"_s);
    ASSERT_FALSE(font.IsUndefined());
    EXPECT_TRUE(Get(font, n___msdf_pxrange) == Real(4));
    EXPECT_EQ(GridWidth(font), 27);
    // The line height of DejaVu Sans at 32 pixels per em, as the face gives it, and A's advance.
    EXPECT_TRUE(Get(font, n___height) == Real(37)) << "FreeType rounds it to whole pixels";
    const int32_t a = SlotOf(font, 65);
    ASSERT_GE(a, 0);
    EXPECT_TRUE(Cell(font, a, Column::ADVANCE) == Real(22)) << "0.684 em, rounded";
    // The quad spans the field's samples: its width from the plane bounds' ems.
    EXPECT_GT(Cell(font, a, Column::WIDTH).ToReal(), 20);
    EXPECT_LT(Cell(font, a, Column::WIDTH).ToReal(), 30);
    const double u0 = Cell(font, a, Column::U0).ToReal(), u1 = Cell(font, a, Column::U1).ToReal();
    const double texel = Run(f_texture_get_texel_width, Run(f_sprite_get_texture, Real(kSprite), Real(0))).ToReal();
    EXPECT_NEAR((u1 - u0) / texel, Cell(font, a, Column::WIDTH).ToReal(), 1e-6) << "one texel a pixel at em size";
    EXPECT_TRUE(Run(twl_Script_typeset_kerning_pair_get, "fnt_msdf_packed"_s, "A"_s, "V"_s) < Real(0));
}

} // namespace
