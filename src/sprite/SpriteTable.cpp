/*
 * Keeps sprites and their names in slots whose position is the sprite's index, with a hash map
 * leading from name back to index. Filling goes through one helper, which drops the slot's old
 * name, takes ownership of the sprite, copies the new name and registers it. The map's keys view
 * the text the slots own, so a key has to leave the map before its slot's text is freed. Loading
 * or adding also installs the callbacks through which lower-level code asks for a sprite's size,
 * speed and pages.
 */
#include "sprite/SpriteTable.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sprite/Sprite.h"
#include "sprite/SpriteQuery.h"
#include "sprite/TexturePageEntry.h"

namespace {

struct SpriteSlot {
    std::unique_ptr<CSprite> sprite;
    std::unique_ptr<char[]> name;
};

// Growing this vector moves the slots, but the name text stays where it was allocated, so the
// map's views stay valid.
std::vector<SpriteSlot> g_slots;
// Keyed by the names the slots own: two names with one hash are told apart by their text.
std::unordered_map<std::string_view, int32_t> g_names;

std::unique_ptr<char[]> CopyName(const char* name)
{
    const size_t length = std::strlen(name);
    auto copy = std::make_unique<char[]>(length + 1);
    std::memcpy(copy.get(), name, length + 1);
    return copy;
}

// Erases the map entry only while it still leads to this slot. If slots 3 and 7 were both filled
// as "a", the map holds 7, and forgetting slot 3 leaves that entry alone. The entry goes before
// the text it views is released.
void ForgetName(int32_t index)
{
    SpriteSlot& slot = g_slots[size_t(index)];
    if (!slot.name) return;
    const auto found = g_names.find(std::string_view(slot.name.get()));
    if (found != g_names.end() && found->second == index) g_names.erase(found);
    slot.name.reset();
}

// What instances and pages ask of sprites, answered by the table.
bool Answer(int32_t index, SpriteFacts* out)
{
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return false;
    out->frameCount = sprite->m_frameCount;
    out->width = sprite->m_width;
    out->height = sprite->m_height;
    out->xorigin = sprite->m_originX;
    out->yorigin = sprite->m_originY;
    out->playbackSpeed = sprite->m_playbackSpeed;
    out->playbackSpeedType = int32_t(sprite->m_playbackSpeedType);
    return true;
}

int32_t FirstFramePage(int32_t index)
{
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr || sprite->m_frameCount < 1) return -1;
    // Texture page entries take precedence; the texture ids of bitmap frames are asked only when
    // the sprite has no entries.
    if (!sprite->m_entries.empty()) return sprite->m_entries[0] != nullptr ? sprite->m_entries[0]->page : -1;
    return sprite->m_textureIds.empty() ? -1 : sprite->m_textureIds[0];
}

// A skeleton or vector sprite's own pages (a skeleton's atlas pages).
void BodyPages(int32_t index, std::vector<int32_t>* pages)
{
    const CSprite* sprite = Sprite_Get(index);
    if (sprite != nullptr && sprite->m_body != nullptr) sprite->m_body->Pages(pages);
}

void Answering()
{
    SpriteQuery_Set(Answer);
    SpritePageQueries queries;
    queries.firstFramePage = FirstFramePage;
    queries.atlasPages = BodyPages;
    SpriteQuery_SetPages(queries);
}

void Fill(int32_t index, std::unique_ptr<CSprite> sprite, const char* name)
{
    SpriteSlot& slot = g_slots[size_t(index)];
    ForgetName(index);
    slot.sprite = std::move(sprite);
    if (slot.sprite) slot.sprite->m_index = index;
    if (name == nullptr) return;
    slot.name = CopyName(name);
    // A name taken twice finds the later slot; the key views that slot's own copy.
    g_names.erase(std::string_view(name));
    // emplace keeps a key that is already there, so without the erase above the map would go on
    // viewing the earlier slot's text and index.
    g_names.emplace(std::string_view(slot.name.get()), index);
    if (slot.sprite) slot.sprite->m_name = slot.name.get();
}

} // namespace

void SpriteTable_Replace(SpriteTableContents contents)
{
    Sprite_Reset();
    Answering();
    g_slots.resize(contents.sprites.size());
    // Null sprites leave their slot empty, and the name given for them is not registered.
    for (size_t i = 0; i < contents.sprites.size(); ++i)
        if (contents.sprites[i]) Fill(int32_t(i), std::move(contents.sprites[i]), contents.names[i]);
}

void Sprite_InitTextures()
{
    for (SpriteSlot& slot : g_slots) {
        if (!slot.sprite) continue;
        slot.sprite->InitTextures();
        slot.sprite->CreateFrameTextures();
    }
}

void Sprite_Reset()
{
    // The names go first, because their keys view text that clearing the slots frees.
    g_names.clear();
    g_slots.clear();
    g_slots.shrink_to_fit();
}

void Sprite_FreeAll()
{
    for (SpriteSlot& slot : g_slots)
        if (slot.sprite) slot.sprite->FreeTextures();
    Sprite_Reset();
}

int32_t Sprite_Add(CSprite* sprite, const char* name)
{
    Answering();
    const int32_t index = int32_t(g_slots.size());
    g_slots.emplace_back();
    Fill(index, std::unique_ptr<CSprite>(sprite), name);
    return index;
}

bool Sprite_Fill(int32_t index, CSprite* sprite)
{
    // Owned before the range check, so the early return destroys the sprite as well.
    std::unique_ptr<CSprite> owned(sprite);
    if (index < 0 || size_t(index) >= g_slots.size()) return false;
    const SpriteSlot& slot = g_slots[size_t(index)];
    // Copied first: filling forgets the slot's own copy.
    const std::string name = slot.name ? std::string(slot.name.get()) : "__newsprite" + std::to_string(index);
    Fill(index, std::move(owned), name.c_str());
    return true;
}

CSprite* Sprite_Get(int32_t index)
{
    if (index < 0 || size_t(index) >= g_slots.size()) return nullptr;
    return g_slots[size_t(index)].sprite.get();
}

bool Sprite_Exists(int32_t index)
{
    return Sprite_Get(index) != nullptr;
}

// A name registered for an empty slot is found too, so the index returned may lead Sprite_Get to
// null.
int32_t Sprite_Find(const char* name)
{
    if (name == nullptr) return -1;
    const auto found = g_names.find(std::string_view(name));
    return found == g_names.end() ? -1 : found->second;
}

const char* Sprite_GetName(int32_t index)
{
    if (!Sprite_Exists(index) || !g_slots[size_t(index)].name) return "<undefined>";
    return g_slots[size_t(index)].name.get();
}

int32_t Sprite_Count()
{
    int32_t count = 0;
    for (const SpriteSlot& slot : g_slots) count += slot.sprite ? 1 : 0;
    return count;
}

int32_t Sprite_SlotCount()
{
    return int32_t(g_slots.size());
}

bool Sprite_Delete(int32_t index)
{
    if (!Sprite_Exists(index)) return false;
    // The slot itself stays, so later indices do not shift. With its name gone, filling slot 5
    // again names it "__newsprite5".
    g_slots[size_t(index)].sprite.reset();
    ForgetName(index);
    return true;
}
