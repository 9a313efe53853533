#pragma once
// The drawing of a sequence element inside the draw pass: the element's transform, then the
// eval-node tree of its instance walked beside its track tree, each drawn track's node transform
// applied around it; graphic tracks draw their key's sprite, nested-sequence tracks their
// sequence's tracks on a local head, text tracks their key's text (inside its frame, through the
// stencil, when the key clips and the text does not fit), clip-mask groups draw their subject
// only where their mask marked the stencil, and instance tracks the instance they drive. The
// device-side calls go through SequenceDraw_Services() so that the walk stands apart from the
// device.
//
// Invariants:
// - The world matrix, the clip-mask depth and the render states a text clip sets are as found
//   when a draw returns.
// - Nesting through nested-sequence tracks deeper than the evaluation's bound is not drawn.
// Main thread only.

#include <cstdint>

#include "core/Hook.h"
#include "gfx/Matrix.h"

class CLayer;

// What a text track's key lays out and draws at the origin of the world matrix.
struct SequenceText {
    const char* text;
    int32_t font;
    // Horizontal in bits 0-7, vertical in bits 8-15.
    int32_t alignment;
    bool wrap;
    float boxWidth, boxHeight;
    float characterSpacing, lineSpacing, paragraphSpacing;
    uint32_t colour;
    float alpha;
};

struct SequenceDrawServices {
    // The world matrix; setting it marks the cull rectangle stale.
    Required<void(Matrix* out)> getWorld;
    Required<void(const Matrix& world)> setWorld;
    // CSprite::Draw with the sprite's origin at (x, y) of the world matrix, without angle.
    Required<void(int32_t sprite, float imageIndex, float x, float y, float xscale, float yscale, uint32_t colour,
                  float alpha)>
        drawSprite;
    // An instance a track drives, drawn with its Draw event or its sprite when it draws.
    Optional<void(int32_t instanceId)> drawInstance;
    // A text track's key: layOutText makes its font, colour and alpha the draw's and lays its
    // text out in its box (the laid-out width and height given back), drawTextLines draws those
    // lines at the origin of the world matrix, and endText puts the draw font, colour and alpha
    // back. Each layOutText is followed by one endText.
    Optional<void(const SequenceText& text, int32_t* width, int32_t* height)> layOutText;
    Optional<void()> drawTextLines;
    Optional<void()> endText;
    // An untextured white box from (0, 0) to (width + 1, height + 1) at the draw depth, sent to
    // the device at once: a clipped text's frame marked in the stencil.
    Optional<void(float width, float height)> drawBox;

    TWL_HOOK_FIELDS(getWorld, setWorld, drawSprite, drawInstance, layOutText, drawTextLines, endText, drawBox)
};
SequenceDrawServices& SequenceDraw_Services();

// The sequence element elementId of the layer; nothing for a missing element, instance or
// sequence.
void DrawSequenceElement(CLayer* layer, int32_t elementId);
// How many clip masks enclose what is being drawn (0 outside a clip-mask group).
int32_t SequenceDraw_ClipDepth();
