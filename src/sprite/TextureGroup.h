#pragma once
// TextureGroup: the texture groups of the TGIN chunk. A group whose pages are in the data file
// is loaded from the start; one whose pages lie in files of their own beside the data file is
// loaded on demand by the texture load manager and may be unloaded again.
//
// A group's page list holds TXTR indices until the TXTR reader turns them into page ids
// (TextureGroup_RemapPages), then each listed page is bound to the group (a page listed by two
// groups belongs to the later). The skeleton sprites' atlas pages follow the listed pages.

#include <cstdint>
#include <string>
#include <vector>

class DataReader;

struct TextureGroupInfo {
    const char* name = "";
    const char* directory = "";
    const char* extension = "";
    uint32_t loadType = 0;
    uint8_t loaded = 0;
    uint8_t fetched = 0;
    uint8_t error = 0;
    // The record's own page list (TXTR indices, then page ids), then the atlas pages.
    std::vector<int32_t> pages;
    int32_t listedPages = 0;
    std::vector<int32_t> sprites;
    std::vector<int32_t> skeletonSprites;
    std::vector<int32_t> fonts;
    std::vector<int32_t> tilesets;
};

// Version 1 at most; every list inside the file. Nothing is kept when the chunk is refused.
bool TGIN_Load(DataReader& chunk);
int32_t TextureGroup_Count();
TextureGroupInfo* TextureGroup_Get(int32_t group);
// After TXTR: page lists to page ids, then each page bound to its group.
void TextureGroup_RemapPages(const std::vector<int32_t>& txtrToPage);
void TextureGroup_BindPages();
// Exact, case-sensitive; the index is written when index is given.
TextureGroupInfo* TextureGroup_Find(const char* name, int32_t* index);
TextureGroupInfo* TextureGroup_FindByPage(int32_t page);
// -1 invalid, 3 fetched, 2 loaded, 1 a request pending, 0 otherwise.
int32_t TextureGroup_GetStatus(int32_t group);
// Loaded when every page has its own texture, fetched when every texture's device objects are
// made too; error when a page failed to load.
void TextureGroup_UpdateStatus(int32_t group);
// Loads (on demand) and uploads every page of the group, then reads its status again, so it is
// marked loaded and fetched only when its pages are; -1 does nothing.
void TextureGroup_Prefetch(int32_t group);
// Whether the name marks a group of the runner's own ("__PT__").
bool TextureGroup_IsInternalName(const char* name);
// Forgets every group (the end of a run).
void TextureGroup_FreeAll();
