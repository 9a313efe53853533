// The check of the text shaders a game holds for the library (TextShader_Require): the standard
// text shader at 1 and the MSDF one at 6, each under its name, as game.json's "shaders" list
// places them.

#include "typeset/ModelInternal.h"

using namespace twl;

namespace typeset {

void TextShader_Require(PTObjectBase* self, PTObjectBase* other, double shader)
{
    const bool msdf = shader == kMsdfTextShader;
    const Value name = msdf ? "__typeset_shader_msdf"_s : "__typeset_shader_standard"_s;
    const Value found = Call(f_asset_get_index, self, other, name);
    if (found == Real(shader)) return;
    const Value& needed = msdf ? kMsdfShaderNeeded : kStandardShaderNeeded;
    if (found < Real(0))
        ReportError(self, other, needed, kShaderNotInGame);
    else
        ReportError(self, other, needed, kShaderElsewhere, found, kShaderMoveIt);
}

} // namespace typeset
