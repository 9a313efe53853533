#pragma once
// CSkeletonSprite: a skeleton sprite's picture (the body of a type 2 sprite): the kit's atlas,
// reader and skeleton data, read from a sprite record's skeleton block or from an atlas and a
// JSON file side by side, its atlas pages made texture pages.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sprite/SpriteBody.h"

class SkAtlas;
class SkClipper;
class SkJsonReader;
struct SkSkeletonData;

class CSkeletonSprite : public CSpriteBody {
public:
    CSkeletonSprite();
    ~CSkeletonSprite() override;

    // From the texts of a record block, once the page images are in SkeletonPages_Set (the
    // texts are restored in a copy).
    static std::unique_ptr<CSkeletonSprite> CreateFromChunk(const uint8_t* json, uint32_t jsonLength,
                                                            const uint8_t* atlas, uint32_t atlasLength);
    // From "<dir>/<name>.atlas" and "<dir>/<name>.json" beside the given path.
    static std::unique_ptr<CSkeletonSprite> CreateFromFile(const char* path);
    // The directory (with its separator) and base name of a path, split from its end.
    static void SplitPath(const std::string& path, std::string* directory, std::string* name);

    bool LoadAtlasAndJson(const std::string& name, const std::string& directory);
    bool LoadTexts(const char* atlasText, size_t atlasLength, const char* jsonText, const std::string& directory);
    void Free();
    bool IsValid() const;
    // The reader's last error, "" when none.
    const std::string& Error() const { return m_error; }

    int32_t GetAtlasPageCount() const;
    // Page n's texture page index; -1 without pages; an n past the last gives the first page's.
    int32_t GetAtlasTexture(int32_t n) const;
    bool IsPremultiplied() const { return m_premultiplied; }

    // Names in the data's order added to the list (nothing for a list that does not exist).
    void ListAnimations(int32_t list) const;
    void ListSkins(int32_t list) const;
    void ListBones(int32_t list) const;
    void ListSlots(int32_t list) const;
    // Per slot a new map {name, bone, attachment ("(none)")} whose id goes into the list.
    void GetSlotData(int32_t list) const;

    void Draw(const CSprite& sprite, float frame, float x, float y, float xscale, float yscale, float angle,
              uint32_t colour, float alpha) const override;
    void Pages(std::vector<int32_t>* pages) const override;

    SkSkeletonData* Data() const { return m_data.get(); }
    // Whether any skin holds a bounding-box attachment: the instance box then comes from the
    // posed polygons, and the sprite's own box stands for them where no pose is at hand.
    bool CarriesBounds() const;
    SkAtlas* Atlas() const { return m_atlas.get(); }
    // Made on the first clipping attachment rendered, then kept.
    SkClipper* Clipper() const;

private:
    std::unique_ptr<SkAtlas> m_atlas;
    std::unique_ptr<SkJsonReader> m_reader;
    std::unique_ptr<SkSkeletonData> m_data;
    mutable std::unique_ptr<SkClipper> m_clipper;
    std::string m_error;
    bool m_premultiplied = false;
    // CarriesBounds' answer once asked (-1: not yet); the data does not change after loading.
    mutable int8_t m_carriesBounds = -1;
};

// The page images a record hands to the atlas reader: count 0 reads pages from files.
struct SkeletonPageImage {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};
void SkeletonPages_Set(std::vector<SkeletonPageImage> pages);

// The sprite reader's hook: the skeleton block at the record's position, every length and page
// record checked against the record.
bool SkeletonSprite_ReadBlock(class DataReader& record, class CSprite* sprite, const char* name);
// sprite_add's hook: a new sprite's body from the JSON file at path and the atlas beside it; false
// (the sprite untouched) when they make no valid skeleton.
bool SkeletonSprite_LoadFile(class CSprite* sprite, const char* path);
