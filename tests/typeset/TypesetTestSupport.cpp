#include "TypesetTestSupport.h"

#include <algorithm>
#include <sstream>

#include "FontTestSupport.h"
#include "Pack.h"
#include "core/Error.h"
#include "core/StructOps.h"
#include "draw/VertexBuffer.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/world/FrameClock.h"

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace {

// The system fixture's global script starts the library itself: the unit tests' games keep its
// code entry (the binding checks every entry's name) but run it as no global script, so every test
// starts from the library's own start-up.
void LeaveOutTheSystemFixture(std::vector<CodeManifestEntry>& manifest)
{
    // Taken by reference, so the change lands in the caller's manifest. The entry keeps its name
    // and place and only its kind changes.
    for (CodeManifestEntry& entry : manifest)
        if (entry.kind == CODE_KIND_GLOBAL_SCRIPT && entry.name == "twl_GlobalScript_SystemFixture")
            entry.kind = CODE_KIND_OBJECT_EVENT;
}

// global.typeset_test_held, made on first use.
Value Held()
{
    // Undefined is the sign that no array exists yet. SetUp and DropHeld both store it, so the
    // next Hold after either starts an empty array.
    Value held = GetGlobal(n_typeset_test_held);
    if (held.IsUndefined()) {
        held = Array();
        SetGlobal(n_typeset_test_held, held);
    }
    return held;
}

void Hold(const Value& object)
{
    twl::Call(f_array_push, GlobalObject, GlobalObject, Held(), object);
}

// array_push(array, value) on a registry.
void Push(const Value& array, const Value& value)
{
    twl::Call(f_array_push, GlobalObject, GlobalObject, array, value);
}

// The reference does not keep its object alive; the registries store it so that a collected object
// can be told from a living one.
Value WeakRef(const Value& object)
{
    return twl::Call(f_weak_ref_create, GlobalObject, GlobalObject, object);
}

} // namespace

// The order matters: the manifest is altered before the load, and everything that adds images to
// the game comes before the textures are laid out. A failed layout ends the set-up at its
// assertion, with no game loaded.
void TypesetTest::SetUp()
{
    ScriptLibraryTest::SetUp();
    LeaveOutTheSystemFixture(m_manifest);
    PackGame game;
    game.general.name = "typeset_tests";
    game.general.roomOrder = {0};
    PackRoom room;
    room.name = "rm_typeset";
    game.rooms = {room};
    // Objects 0 to 3, tagged for the Krutidev tag test (the test passes the object kind).
    for (const char* name : {"obj_krutidev", "obj_capitals", "obj_underscore", "obj_untagged"}) {
        PackObject object;
        object.name = name;
        game.objects.push_back(object);
    }
    // The first object carries an unrelated tag before the matching one, the next two differ in
    // case and underscore, and obj_untagged gets no entry at all.
    game.tags = {{"obj_krutidev", {"lane", "Typeset Krutidev"}},
                 {"obj_capitals", {"TYPESET KRUTIDEV"}},
                 {"obj_underscore", {"typeset_krutidev"}}};
    // Sprites 0 and 1, for the sprite speeds: 15 frames a second, and half a frame a game frame.
    game.general.majorVersion = 2;
    const struct {
        const char* name;
        float speed;
        uint32_t type;
    } sprites[] = {{"spr_per_second", 15.0f, 0}, {"spr_per_frame", 0.5f, 1}};
    for (const auto& [name, speed, type] : sprites) {
        PackSprite sprite;
        sprite.name = name;
        sprite.width = 2;
        sprite.height = 2;
        // Sixteen bytes are 2 x 2 pixels of four channels, each at 0xFF: an opaque white square.
        sprite.frames.push_back(Pack_AddImage(&game.textures, name, "default", 2, 2, std::vector<uint8_t>(16, 0xFF)));
        sprite.playbackSpeed = speed;
        sprite.playbackSpeedType = type;
        game.sprites.push_back(sprite);
    }
    AddToGame(game);
    std::string error;
    ASSERT_TRUE(Pack_LayOutTextures(&game.textures, &error)) << error;
    Pack_PrepareSprites(&game.sprites, game.textures);
    LoadLibraryGame(game);
    // At 60 game frames a second, the sprite with 15 frames a second moves on 15 / 60 = 0.25 of a
    // frame each game frame.
    g_GameSpeed.Set(60);
    SetGlobal(n_typeset_test_held, Undefined());
    // The library's lines: a process's first load may add the audio device's own.
    for (std::string& line : NewLines())
        if (line.rfind("Typeset", 0) == 0) m_loadLines.push_back(std::move(line));
}

void TypesetTest::TearDown()
{
    // The collector's thread reads the clock: the run ends while the fake clock still exists.
    Runtime_Reset();
    ScriptLibraryTest::TearDown();
}

// A function without a static struct gives undefined instead of an object around a null pointer.
Value TypesetTest::Statics(CompiledFunction function)
{
    PTObjectBase* statics = GetScriptStaticObject(FunctionIdOf(function));
    return statics ? Object(statics) : Undefined();
}

int32_t TypesetTest::Length(const Value& array)
{
    return Run(f_array_length, array).ToInt32();
}

Lines TypesetTest::Texts(const Value& array)
{
    Lines texts;
    for (int32_t i = 0; i < Length(array); ++i) texts.push_back(array.At(i).ToText());
    return texts;
}

// Sorted by bytes, so an expected list has to be written in that order, whatever order the members
// were added in.
Lines TypesetTest::MemberNames(const Value& dict)
{
    Lines names = Texts(Run(f_variable_struct_get_names, dict));
    std::sort(names.begin(), names.end());
    return names;
}

// The keep-alive array holds the element itself while the dictionary has only a weak reference, so
// even an element made with held false lives until it leaves that array. A second element of the
// same name replaces the dictionary entry, but both elements stay in the array and the name is
// listed twice.
Value TypesetTest::NewElement(const char* cacheName, bool held)
{
    const Value name = String(cacheName);
    const Value element = Struct({{n___cache_name, name},
                                  {n___last_drawn, StateMember(n___frames)},
                                  {n___flushed, Bool(false)},
                                  {n___name, name}});
    SetByName(CacheMember(n___ecache_dict), name, WeakRef(element));
    Push(CacheMember(n___ecache_array), element);
    Push(CacheMember(n___ecache_name_array), name);
    if (held) Hold(element);
    return element;
}

// Unlike an element, a model goes into no list that owns it: the dictionary's reference is weak
// and the other list has only its name. With held false, a collection can take it once the caller
// lets go.
Value TypesetTest::NewModel(const char* cacheName, bool held)
{
    const Value name = String(cacheName);
    const Value model = Struct(
        {{n___last_drawn, StateMember(n___frames)}, {n___flushed, Bool(false)}, {n___name, name}});
    SetByName(CacheMember(n___mcache_dict), name, WeakRef(model));
    Push(CacheMember(n___mcache_name_array), name);
    if (held) Hold(model);
    return model;
}

Value TypesetTest::NewPage(bool held)
{
    const Value page = Struct({{n___buffers, Array()}});
    // Bound to the page after the struct exists, so that the flush script finds this page's
    // buffers through self.
    Set(page, n___flush, Method(twl_Script_typeset_test_page_flush, page));
    if (held) Hold(page);
    return page;
}

// The page's reference and the buffer's id are pushed as a pair and must share one index, because
// the flush script looks up the id and deletes that index from both lists. The page's own array
// gets the id too, as that is what its flush walks.
Value TypesetTest::NewBuffer(const Value& page)
{
    const Value buffer = Run(f_vertex_create_buffer);
    Push(Get(page, n___buffers), buffer);
    Push(CacheMember(n___gc_vbuff_refs), WeakRef(page));
    Push(CacheMember(n___gc_vbuff_ids), buffer);
    return buffer;
}

void TypesetTest::DropHeld()
{
    // Releasing the array alone leaves the objects in place until a collection, so one is run at
    // once. Elements still in the keep-alive array survive it.
    SetGlobal(n_typeset_test_held, Undefined());
    GCCollect();
}

bool TypesetTest::BufferExists(const Value& buffer)
{
    // Asks the engine's buffer table, not the library's id list, so it also tells whether a buffer
    // was really deleted after its pair left the lists.
    return VertexBuffer_Get(buffer.ToInt32()) != nullptr;
}

// The kind stands in front so that values with equal text, such as the number 1 and the string
// "1", do not compare equal.
std::string TypesetTest::KindAndText(const Value& value)
{
    return std::string(value.KindName()) + " " + value.ToText();
}

std::string TypesetTrace(const std::string& text)
{
    return "Typeset: " + text;
}

std::string TypesetError(const std::string& text)
{
    return "Typeset:\n" + text + "\n ";
}

// A line break in the text starts a new log line with ten spaces in front: "a\nb" gives the
// heading followed by a, then the indent followed by b. Empty text gives the heading alone.
Lines TypesetErrorLog(const std::string& text)
{
    Lines lines{"Typeset 8.2.0: "};
    for (char c : text) {
        if (c == '\n')
            lines.push_back("          ");
        else
            lines.back() += c;
    }
    return lines;
}

PackFont TypesetTest_Font(const std::string& name, std::vector<FontGlyph> glyphs, std::vector<KerningPair> pairs,
                          float size, int32_t sheetWidth, int32_t sheetHeight)
{
    PackFont font = FontTest_Font(name, std::move(glyphs), std::move(pairs), sheetWidth, sheetHeight);
    font.size = size;
    return font;
}

void TypesetTest_AddFont(PackGame& game, PackFont font)
{
    // The sheet is added while the font's pixels and name can still be read; the font is moved
    // into the game last.
    font.sheet = Pack_AddImage(&game.textures, font.name + "_sheet", font.textureGroup, font.baked.sheetWidth,
                               font.baked.sheetHeight, font.baked.rgba);
    game.textures.images[font.sheet].whole = true;
    game.fonts.push_back(std::move(font));
}

FontGlyph TypesetTest_Glyph(uint16_t character, int16_t x, int16_t y, int16_t width, int16_t height, int16_t shift,
                            int16_t offset)
{
    FontGlyph glyph;
    glyph.character = character;
    glyph.x = x;
    glyph.y = y;
    glyph.width = width;
    glyph.height = height;
    glyph.shift = shift;
    glyph.offset = offset;
    return glyph;
}

Value TypesetFontTest::NewFont(const char* name, double glyphCount, const Value& msdf)
{
    return New(twl_Script___typeset_class_font, GlobalObject, GlobalObject, String(name), Real(glyphCount), msdf);
}

// Each code gets the grid column of its position in the list, and the map leads from code to
// column. For codes {32, 65}, 65 lands in slot 1 with 11 and 12 in the cells built from 10 + x and
// 11 + x, and 0.1 to 0.15 as its texture range. A code given twice fills two columns, and the map
// keeps the later one.
Value TypesetFontTest::MakeFont(const char* name, const std::vector<double>& codes)
{
    namespace Column = TypesetGlyphColumn;
    const Value font = NewFont(name, double(codes.size()));
    const Value map = Get(font, n___glyphs_map);
    for (size_t i = 0; i < codes.size(); ++i) {
        const double x = double(i);
        const double code = codes[i];
        // The values stand in the order of TypesetGlyphColumn, since the loop below uses the index
        // as the column number; a change to that order must be repeated here.
        const Value row[Column::COUNT] = {Run(f_chr, Real(code)),
                                          Real(code),
                                          Int64(TypesetBidi::L2R),
                                          Real(1),
                                          Real(0),
                                          Real(10 + x),
                                          Real(code == 32 ? 20 : 16),
                                          Real(16),
                                          Real(11 + x),
                                          Real(-1),
                                          Real(1),
                                          Real(-1),
                                          Real(0.1 * x),
                                          Real(0.1 * x + 0.05),
                                          Real(0.1 * x),
                                          Real(0.1 * x + 0.05),
                                          Undefined(),
                                          Undefined(),
                                          Undefined()};
        for (int32_t column = 0; column < Column::COUNT; ++column) SetCell(font, x, column, row[column]);
        Run(f_ds_map_set, map, Real(code), Real(x));
    }
    // Runs after the grid and map are filled, and only for a font that has a space (32).
    if (std::find(codes.begin(), codes.end(), 32.0) != codes.end())
        CallMember(font, n___calculate_font_height, GlobalObject);
    return font;
}

// x is the glyph's slot and y the glyph column, the same order as in SetCell.
Value TypesetFontTest::Cell(const Value& font, double x, double y)
{
    return DsGridGet_Fast(Grid(font), Real(x), Real(y));
}

void TypesetFontTest::SetCell(const Value& font, double x, double y, const Value& value)
{
    DsGridSet_Fast(Grid(font), Real(x), Real(y), value);
}

int32_t TypesetFontTest::GridWidth(const Value& font)
{
    return Run(f_ds_grid_width, Grid(font)).ToInt32();
}

int32_t TypesetFontTest::SlotOf(const Value& font, double code)
{
    const Value slot = Run(f_ds_map_find_value, Get(font, n___glyphs_map), Real(code));
    // Slot 0 is a real glyph, so a missing code is reported as -1.
    return slot.IsUndefined() ? -1 : slot.ToInt32();
}

bool TypesetFontTest::DsExists(const Value& id, int kind)
{
    return bool(Run(f_ds_exists, id, Real(kind)));
}

Lines TypesetFontTest::FontNames()
{
    Lines names;
    const Value keys = Run(f_ds_map_keys_to_array, FontMap());
    // No key array means no names, and the empty list is returned before Texts would ask for a
    // length.
    if (keys.IsUndefined()) return names;
    names = Texts(keys);
    std::sort(names.begin(), names.end());
    return names;
}
