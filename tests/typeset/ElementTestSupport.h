#pragma once
// The text element's tests: the model tests' game with the standard text shader at its place,
// DejaVu as the library's default font, elements made through typeset and drawn through the
// element's own methods, and the shader calls of a draw recorded instead of made: shader_set and
// shader_reset by name, each uniform write as its uniform's name and values ("u_vSkew 0 0.2"),
// vertex_submit as "vertex_submit" and its buffer.

#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "core/FunctionTable.h"
#include "script/VertexDirect.h"
#include "typeset/ElementInternal.h"

class ElementTest : public ModelTest {
public:
    static twl::Value Typeset(const twl::Value& text, const twl::Value& uniqueId = twl::Undefined());
    static twl::Value Typeset(const char* text) { return Typeset(twl::String(text)); }
    // The element's method called with the global object as the caller.
    template <class... A>
    static twl::Value Method(const twl::Value& element, const twl::Name& name, const A&... args)
    {
        return twl::CallMember(element, name, GlobalObject, args...);
    }
    static twl::Value Draw(const twl::Value& element, double x = 0, double y = 0)
    {
        return Method(element, typeset::n_draw, twl::Real(x), twl::Real(y));
    }
    // The recorded calls since the last call, and only the uniform writes among them.
    static std::vector<std::string> TakeCalls();
    static std::vector<std::string> TakeUniforms();
    // The library's frame counter raised by the per-frame tick.
    static void NextFrames(int frames)
    {
        for (int i = 0; i < frames; ++i) NextFrame();
    }

protected:
    void AddToGame(PackGame& game) override;
    void SetUp() override;
    void TearDown() override;

private:
    std::vector<std::pair<const char*, BuiltinFunction>> m_originals;
    std::pair<Required<void(int, const double*)>, Required<void(int, const double*)>> m_directUniforms;
    std::pair<Required<void(double)>, Required<void()>> m_directShader;
    Required<void(double, int, const RValue*)> m_directSubmit;
};
