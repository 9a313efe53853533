#pragma once
// The skeleton kit's atlas: pages (one texture each) and the regions placed on them, read from
// the atlas text.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SkAtlasPage {
    std::string name;
    int32_t width = 0;
    int32_t height = 0;
    // Texture page id of the page's texture; -1 when none was made (page ids start at 0).
    int32_t texturePage = -1;
};

struct SkAtlasRegion {
    std::string name;
    int32_t page = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    float offsetX = 0.0f, offsetY = 0.0f;
    int32_t originalWidth = 0, originalHeight = 0;
    int32_t degrees = 0;
    int32_t index = -1;
    float u = 0.0f, v = 0.0f, u2 = 0.0f, v2 = 0.0f;
};

// Called once per page, in order, while the atlas is read (the page's size may be set there);
// and once per page when the atlas is released.
struct SkAtlasHooks {
    void (*createTexture)(SkAtlasPage* page, const std::string& path) = nullptr;
    void (*disposeTexture)(SkAtlasPage* page) = nullptr;
};

class SkAtlas {
public:
    ~SkAtlas();
    // Null with the reason in *error when the text does not read.
    static std::unique_ptr<SkAtlas> Read(const char* text, size_t length, const std::string& directory,
                                         const SkAtlasHooks& hooks, std::string* error);
    // An atlas of one page and one region, made at run time; its release calls no hook.
    static std::unique_ptr<SkAtlas> Single(SkAtlasPage page, SkAtlasRegion region);

    const SkAtlasRegion* FindRegion(const std::string& name) const;
    // The region's texture coordinates recomputed from the page's size.
    void UpdateUvs();

    std::vector<SkAtlasPage> pages;
    std::vector<std::unique_ptr<SkAtlasRegion>> regions;

private:
    SkAtlasHooks m_hooks;
};
