#pragma once
// TexturePage: the page table. Every picture the runner draws lies on a page, known by its
// index, the page id; pages come from the data file's TXTR chunk or are made at run time
// (surfaces, the white texture, images, glyph caches).
//
// A TXTR page keeps its slot for the run: freeing it drops only its texture, and it can be
// loaded again. A freed run-time page gives its id to the next page made. Entries never move.
// Pages whose pixels are not resident are loaded on demand through the texture load manager;
// meanwhile TexturePage_Get lends them the fallback's texture (substituted), which they never
// own. Freeing or flushing a page ends every substitution that borrowed its texture, so nothing
// draws with a texture that is gone.

#include <cstdint>
#include <vector>

class CBitmap32;
class DataReader;
struct Texture;

struct TexturePage {
    Texture* texture = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
    float texelWidth = 1.0f;
    float texelHeight = 1.0f;
    uint16_t textureWidth = 0;
    uint16_t textureHeight = 0;
    uint32_t mipLevels = 0;
    int32_t txtrIndex = -1;
    uint32_t fileIndex = 0;
    int32_t group = -1;
    int32_t loadError = 0;
    uint8_t refusalReported = 0; // a page file refused is said once, however often it is asked for
    uint8_t inUse = 0;
    uint8_t substituted = 0;
    uint8_t internal = 0;
};

// A fresh entry (the first not in use, or a new one); the creator marks it in use.
int TexturePage_Alloc();
// The page of one TXTR entry: data null for an external page (1 x 1 until its size is set).
int TexturePage_CreateFromData(const uint8_t* data, uint32_t length, bool scalable);
// Raw RGBA pixels when length is width x height x 4 (computed in 64 bits), otherwise encoded
// page data (kept by the texture, which must outlive neither). -1 for none.
int TexturePage_CreateFromRGBA(uint32_t width, uint32_t height, const uint8_t* data, uint64_t length);
int TexturePage_CreateFromBitmap(const CBitmap32* bitmap);
// White pixels whose alpha is the coverage byte (width x height bytes, row by row); -1 when the
// coverage is shorter or the page cannot be made.
int TexturePage_CreateFromAlpha(uint32_t width, uint32_t height, const uint8_t* coverage, int32_t coverageSize);
// A page of a texture of that size in format 6 (12 for format 1, 13 for 2): a render target,
// with a depth buffer unless surface depth buffers are disabled, or a plain texture with a
// pixel store. -1 when a side is not 1..65535.
int TexturePage_CreateRenderTarget(uint32_t width, uint32_t height, bool renderTarget, int32_t format);
// Encoded page data (font pages), not scalable.
int TexturePage_CreateFromEncoded(const uint8_t* data, uint32_t length);
// An existing texture registered as a page of that size.
int TexturePage_AddTexture(Texture* texture, uint32_t width, uint32_t height);

// Starts loading when needed; whether the page can be drawn now (answerTrue: say yes anyway).
bool TexturePage_EnsureLoaded(int32_t id, bool answerTrue, bool force, bool sync, bool viaGroup);
// Whether the page is on its way: it has no texture of its own yet, no load of it has failed
// since the last began, and a record of it or a request of its group is pending.
bool TexturePage_IsLoading(int32_t id);
// The entry for drawing, with the fallback lent while it loads; null when nothing can be drawn.
// Drawers pass (false, false, false, true).
TexturePage* TexturePage_Get(int32_t id, bool answerTrue, bool force, bool sync, bool viaGroup);
TexturePage* TexturePage_GetIfUsed(int32_t id);
// Any entry by id, in use or not; null outside the table.
TexturePage* TexturePage_GetEntry(int32_t id);
// The page's own texture; null when absent, not in use or borrowed.
Texture* TexturePage_GetTexture(int32_t id);
// The page's extent in texture coordinates; 1 for no page.
float TexturePage_GetUVWidth(int32_t id);
float TexturePage_GetUVHeight(int32_t id);
void TexturePage_Free(int32_t id);
// A texture the load manager made for the page: its own from now on (a substitution ends), the
// page's size and texel sizes from it.
void TexturePage_TakeLoadedTexture(int32_t id, Texture* texture);
void TexturePage_Preload(int32_t id);
// Ahead of use: the page fetched (loading on demand) and, unless it shows the fallback, its texture's
// device objects made; the page, or null when it cannot be drawn yet.
const TexturePage* TexturePage_Prefetch(int32_t id);
// The device objects of a page in use that is not showing the fallback released (made again on its
// next use).
void TexturePage_ReleaseDevice(int32_t id);
void TexturePage_SetPriority(int32_t id, int32_t priority);
void TexturePage_UpdateGroupStatus(int32_t id);
// Ends every substitution that borrowed the texture.
void TexturePage_ClearBorrowers(const Texture* texture);
// Shutdown: every page freed and the table emptied; start-up: the table emptied.
void TexturePage_FreeAll();
void TexturePage_FreeTable();
// The end of a run: the data file's pages go (their textures read its bytes); run-time pages stay.
void TexturePage_FreeDataPages();
int32_t TexturePage_Count();
// Releases the device objects of every texture (they are made again on their next use), those
// kept over a flush only when all is set. Device reset, shutdown and draw_texture_flush.
void Texture_FlushAll(bool all);
// surface_depth_disable: surfaces made later get no depth buffer.
void TexturePage_SetSurfaceDepth(bool enabled);
bool TexturePage_GetSurfaceDepth();

// Reads TXTR (after TGIN and TPAG): a page per entry, the entries' and groups' TXTR indices
// turned into page ids. Nothing is made when a count, offset or page's data lies outside the file.
bool TXTR_Load(DataReader& chunk);
// TXTR index to page id, as the last TXTR chunk made them.
const std::vector<int32_t>& TexturePage_TxtrMap();

// The page forms the texture layer builds from (PNG, "fioq", "2zoq"): the size from the
// header, and the decoded RGBA pixels, halved by the global texture scale when allowed.
bool TexturePage_DataSize(const uint8_t* data, uint32_t size, int* width, int* height);
bool TexturePage_DecodeData(const uint8_t* data, uint32_t size, bool allowScaling, std::vector<uint8_t>* pixels,
                            int* width, int* height);
