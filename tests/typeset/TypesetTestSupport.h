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
