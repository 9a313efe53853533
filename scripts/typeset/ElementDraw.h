#pragma once
// The text element's draw in the steps its callers share: draw itself (ElementDraw.cpp), and the
// convenience draw (DrawTextTypeset.cpp) of a cached element whose settings the runner's draw
// state leaves as they are, which runs the same steps without the calls of the element's own
// methods that would change nothing (its setters, the model lookup, the matrix rebuild).
//
// Invariant: a step skipped is one whose method is still the element's own (IsMethodOf) and whose
// test says it would return at once; the steps run are the same code in either caller.

#include "typeset/ElementInternal.h"

namespace typeset {

// The convenience functions' statics: the draw font last met and its name.
TWL_NAME(_draw_font);
TWL_NAME(_draw_font_name);

// ConvenienceFont of the draw state read once (draw_text_typeset reads its alignments and colour
// from the same state).
twl::Value ConvenienceFont(twl::Frame& frame, PTObjectBase* self, PTObjectBase* other, const DrawTextState& draw);

// draw's lines 7 to 12 once line 5 found the model: the clock and blink, the text shaders'
// uniforms for the font kinds the model uses. element is draw's self, scope its other.
void ElementDraw_Prepare(twl::Frame* frame, PTObjectBase* element, PTObjectBase* scope, const twl::Value& state,
                         const twl::Value& model, const twl::Value& typist);
// Lines 14 to 16 after line 13 read the world matrix: the element matrix (__update_matrix's
// result) multiplied into it, the element's page submitted, the world matrix put back.
// oldMatrix is the world matrix line 13 read.
void ElementDraw_Submit(twl::Frame* frame, PTObjectBase* element, const twl::Value& model, const twl::Value& matrix,
                        const double (&oldMatrix)[16]);

// __get_model's model when it would hand back the one the element holds without a lookup (a
// text, not flushed, no layout change since, the model not flushed, the model cache not emptied
// since it was found); undefined whenever it would do more.
twl::Value Element_HeldModel(PTObjectBase* self);
// Its test of the model held when the name did not change (line 8).
bool Element_ModelHeld(PTObjectBase* self, const twl::Value& held);

// __update_matrix's result when it would return the element matrix as it stands for the model at
// (x, y) (no scale-to-box change pending, nothing moved or changed); undefined when it would
// rebuild it.
twl::Value Element_HeldMatrix(PTObjectBase* self, const twl::Value& model, const twl::Value& x, const twl::Value& y);
// Its test (line 3) once the scale-to-box factor is current.
bool Element_MatrixHeld(PTObjectBase* self, const twl::Value& model, const twl::Value& x, const twl::Value& y);

} // namespace typeset
