#pragma once
// CBackground: a tile set, one image on a texture page cut into equally sized tiles (with
// optional tile animation), and the table of them read from the data file's BGND chunk.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBitmap32;
class DataReader;
struct TexturePageEntry;

class CBackground {
public:
    CBackground();
    ~CBackground();
    CBackground(const CBackground&) = delete;
    CBackground& operator=(const CBackground&) = delete;

    // Back to the state of a new background, what it owns released.
    void Clear();
    // A page of its own for the bitmap (fetched at once when preloaded), and an entry for it;
    // a background on the data file's pages keeps its entry.
    void InitTexture();
    void CreateTexture();
    void FreeTexture();
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    // The image entry (as an integer), or the texture id when there is none.
    int64_t GetTexture() const;
    // The tile id of a tile's animation frame; 0 outside the ids.
    uint32_t TileId(int32_t tile, int32_t frame) const;

    bool DrawGeneral(float left, float top, float width, float height, float x, float y, float xscale, float yscale,
                     float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) const;
    bool DrawPart(float left, float top, float width, float height, float x, float y, float xscale, float yscale,
                  uint32_t colour, float alpha) const;
    bool DrawTiled(float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float viewX, float viewY,
                   float viewWidth, float viewHeight, uint32_t colour, float alpha) const;

    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_transparent = false;
    bool m_smooth = false;
    bool m_preload = false;
    int32_t m_textureId = -1;
    std::unique_ptr<CBitmap32> m_bitmap;
    TexturePageEntry* m_image = nullptr;
    bool m_ownsImage = false;
    int32_t m_tileWidth = 0;
    int32_t m_tileHeight = 0;
    int32_t m_borderX = 0;
    int32_t m_borderY = 0;
    int32_t m_columns = 0;
    int32_t m_framesPerTile = 0;
    int32_t m_tileCount = 0;
    uint64_t m_frameTime = 0;
    // Into the data file: tile count x frames per tile values.
    const uint8_t* m_tileIds = nullptr;
};

// Reads BGND (after the texture entries it names). A record that leaves the chunk, tile ids that
// do not fit it, or an image naming no texture entry fail the load and keep nothing.
bool BGND_Load(DataReader& chunk, int32_t majorVersion);
// The table behind the functions below; only Background.cpp changes it. Declared here so the
// lookup by index, made for every tilemap cell asked at a room position, can be inline.
struct BackgroundSlot {
    std::unique_ptr<CBackground> background;
    std::string name;
};
extern std::vector<BackgroundSlot> g_backgrounds;

inline CBackground* Background_Get(int32_t index)
{
    if (index < 0 || size_t(index) >= g_backgrounds.size()) return nullptr;
    return g_backgrounds[size_t(index)].background.get();
}
int32_t Background_Count();
// The name, or "<undefined>" for an index out of range or an empty slot.
const char* Background_GetName(int32_t index);
// Once the graphics device exists: textures for every background made from a bitmap.
void Background_InitTextures();
// At shutdown, and before a load: every background and name gone.
void Background_Shutdown();
