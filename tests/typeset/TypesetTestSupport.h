#pragma once
// Text-library test support: a game of the test program loaded through both passes, so the
// library's global scripts ran (the library is started) and its scripts are bound; a fake clock;
// calls of the library's functions through the kit (the texts of the errors they raise and the
// lines the debug console received are ScriptLibraryTest's); and stand-ins for the later layers'
// objects the collector meets, registered as their constructors register them: text elements,
// models and pages with vertex buffers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FontWriter.h"
#include "ScriptLibraryTestSupport.h"
#include "TypesetTestNames.h"
#include "platform/FakeClock.h"

class TypesetTest : public ScriptLibraryTest {
public:
    // A library function called with the global object as self.
    template <class... A>
    static twl::Value Run(CompiledFunction function, const A&... args)
    {
        return twl::Call(function, GlobalObject, GlobalObject, args...);
    }
    // A built-in called the same way.
    template <class... A>
    static twl::Value Run(const twl::Function& function, const A&... args)
    {
        return twl::Call(function, GlobalObject, GlobalObject, args...);
    }
    // One run of the per-frame collector, as the time source runs it.
    static void Tick() { Run(twl_Script___typeset_tick); }

    // The statics struct of a library function (its static variables as members).
    static twl::Value Statics(CompiledFunction function);
    static twl::Value State() { return Run(twl_Script___typeset_get_state); }
    static twl::Value CacheState() { return Run(twl_Script___typeset_get_cache_state); }
    // A member of TypesetState or TypesetCacheState.
    static twl::Value StateMember(const twl::Name& name) { return twl::Get(State(), name); }
    static twl::Value CacheMember(const twl::Name& name) { return twl::Get(CacheState(), name); }
    // The length of an array value.
    static int32_t Length(const twl::Value& array);
    // The texts of an array's elements ("undefined" for undefined).
    static Lines Texts(const twl::Value& array);
    // The names of a struct's members, sorted.
    static Lines MemberNames(const twl::Value& dict);

    // A text element as its constructor registers it: cache name, __last_drawn at the current
    // frame, __flushed false; in the element dictionary (a weak reference), the keep-alive list
    // and the name list. Kept alive by global.typeset_test_held when held is true.
    twl::Value NewElement(const char* cacheName, bool held = false);
    // A model as its constructor registers it: in the model dictionary and the name list.
    twl::Value NewModel(const char* cacheName, bool held = true);
    // A page (with the test page's __flush) kept alive or not, and a vertex buffer it makes and
    // registers as one pair of the vertex-buffer lists.
    twl::Value NewPage(bool held = true);
    static twl::Value NewBuffer(const twl::Value& page);
    // Lets go of everything held and collects, so weak references to it die.
    static void DropHeld();
    static bool BufferExists(const twl::Value& buffer);

    // A value's kind and text, as one string: "int64 255".
    static std::string KindAndText(const twl::Value& value);

protected:
    void SetUp() override;
    void TearDown() override;
    // What a test's game holds besides the common assets, added before the pages are laid out
    // (fonts with their sheets, their tags).
    virtual void AddToGame(PackGame& game) { static_cast<void>(game); }

    // The library's lines while the game loaded (the banner and the verbose line).
    Lines m_loadLines;
    FakeClock m_clock{1'000'000, 0};
    ScopedClockSource m_clockSource{m_clock};
};

// A trace line of the library: "Typeset: " and the text.
std::string TypesetTrace(const std::string& text);
// The text of an error the library raises: "Typeset:\n", the text, "\n ".
std::string TypesetError(const std::string& text);
// The debug-log lines of an error: "Typeset 8.2.0: " and the text, continuation lines indented.
Lines TypesetErrorLog(const std::string& text);

// A font asset of the glyphs given (not baked), for a test's game: the sheet is white, opaque
// inside every glyph's rectangle; size is the font's size in points.
PackFont TypesetTest_Font(const std::string& name, std::vector<FontGlyph> glyphs, std::vector<KerningPair> pairs = {},
                          float size = 12, int32_t sheetWidth = 64, int32_t sheetHeight = 32);
// The font's sheet among the game's images and the font in its table.
void TypesetTest_AddFont(PackGame& game, PackFont font);
// A glyph of a test font: its character, place on the sheet, size, advance and offset.
FontGlyph TypesetTest_Glyph(uint16_t character, int16_t x, int16_t y, int16_t width, int16_t height, int16_t shift,
                            int16_t offset = 0);

// Font records made and filled by hand, and their cells, for the tests of the font functions.
class TypesetFontTest : public TypesetTest {
public:
    static twl::Value FontMap() { return Run(twl_Script___typeset_get_font_data_map); }
    // A new record, as a loader makes it (it registers itself).
    static twl::Value NewFont(const char* name, double glyphCount, const twl::Value& msdf = twl::Bool(false));
    // A record whose slot i holds codes[i]: its character and code point, class L2R, x offset 1,
    // y offset 0, width 10 + i, height 16 (the space 20), line height 16, advance 11 + i, left
    // offset -1, scale 1, u/v 0.1 i to 0.1 i + 0.05, undefined MSDF and filtering; its height
    // computed when it has a space.
    static twl::Value MakeFont(const char* name, const std::vector<double>& codes);
    static twl::Value Grid(const twl::Value& font) { return twl::Get(font, typeset::n___glyph_data_grid); }
    static twl::Value Cell(const twl::Value& font, double x, double y);
    static void SetCell(const twl::Value& font, double x, double y, const twl::Value& value);
    static int32_t GridWidth(const twl::Value& font);
    // The slot the glyphs map gives the code point, -1 for none.
    static int32_t SlotOf(const twl::Value& font, double code);
    // Whether a data structure of that kind (1 map, 5 grid) has the id.
    static bool DsExists(const twl::Value& id, int kind);
    // The registry's names, sorted.
    static Lines FontNames();
};
