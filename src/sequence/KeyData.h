#pragma once
// Key data: what one channel of a keyframe holds (collected objects of kind 16), one class per
// kind of keyframe.
//
// Invariants:
// - m_channel is the channel the key data sits under in its keyframe's map (-1 until placed).
// - A real or colour key's curve is the curve table's slot m_curveIndex (-1: none) or, with
//   m_curveEmbedded set, m_embeddedCurve, which stays out of the curve table; both are children
//   stored through the write barrier.
// - A sequence key names a sequence of the sequence table by index; nothing holds it but Mark.

#include <cstdint>
#include <string>
#include <vector>

#include "lib/SequenceBase.h"

class CAnimCurve;

// Which key-data class an object is; one per kind of keyframe store.
enum class KeyDataKind : int32_t {
    Audio,
    Bool,
    Colour,
    Graphic,
    Instance,
    MessageEvent,
    MomentEvent,
    Real,
    Sequence,
    SpriteFrames,
    String,
    Text,
};

class CTrackKeyBase : public CSequenceBaseClass {
public:
    KeyDataKind Kind() const { return m_keyKind; }

    int32_t m_channel = -1;

protected:
    explicit CTrackKeyBase(KeyDataKind kind);

private:
    KeyDataKind m_keyKind;
};

class CAudioTrackKey final : public CTrackKeyBase {
public:
    CAudioTrackKey() : CTrackKeyBase(KeyDataKind::Audio) {}
    int32_t m_soundIndex = -1;
    int32_t m_emitterIndex = -1;
    int32_t m_playbackMode = 0;
};

class CBoolTrackKey final : public CTrackKeyBase {
public:
    CBoolTrackKey() : CTrackKeyBase(KeyDataKind::Bool) {}
    bool m_value = false;
};

// The curve-carrying keys of the parameter tracks.
class CCurveTrackKey : public CTrackKeyBase {
public:
    bool Mark(uint32_t* bitmap, int32_t capacity) override;

    // True when the key takes its values from a curve rather than holding a constant.
    bool HasCurve() const { return m_curveIndex != -1 || m_embeddedCurve != nullptr; }
    // The curve it reads: the embedded one when the flag says so, else the table's; may be null.
    CAnimCurve* Curve() const;
    // Stores the embedded curve through the write barrier.
    void SetEmbeddedCurve(CAnimCurve* curve);

    bool m_curveEmbedded = false;
    int32_t m_curveIndex = -1;
    CAnimCurve* m_embeddedCurve = nullptr;

protected:
    using CTrackKeyBase::CTrackKeyBase;
};

class CColorTrackKey final : public CCurveTrackKey {
public:
    CColorTrackKey() : CCurveTrackKey(KeyDataKind::Colour) {}
    // Red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
    uint32_t m_colour = 0xFFFFFFFFu;
};

class CRealTrackKey final : public CCurveTrackKey {
public:
    CRealTrackKey() : CCurveTrackKey(KeyDataKind::Real) {}
    float m_value = 0.0f;
};

class CGraphicTrackKey final : public CTrackKeyBase {
public:
    CGraphicTrackKey() : CTrackKeyBase(KeyDataKind::Graphic) {}
    int32_t m_spriteIndex = -1;
};

class CInstanceTrackKey final : public CTrackKeyBase {
public:
    CInstanceTrackKey() : CTrackKeyBase(KeyDataKind::Instance) {}
    int32_t m_objectIndex = -1;
};

class CMessageEventKey final : public CTrackKeyBase {
public:
    CMessageEventKey() : CTrackKeyBase(KeyDataKind::MessageEvent) {}
    std::vector<std::string> m_events;
};

// Carries an own member "event": the function that the name binds to after loading, -1 before.
class CMomentEventKey final : public CTrackKeyBase {
public:
    CMomentEventKey();
    std::string m_function;
    bool m_hasFunction = false;
};

class CSequenceTrackKey final : public CTrackKeyBase {
public:
    CSequenceTrackKey() : CTrackKeyBase(KeyDataKind::Sequence) {}
    bool Mark(uint32_t* bitmap, int32_t capacity) override;
    int32_t m_sequenceIndex = -1;
};

class CSpriteFramesTrackKey final : public CTrackKeyBase {
public:
    CSpriteFramesTrackKey() : CTrackKeyBase(KeyDataKind::SpriteFrames) {}
    int32_t m_imageIndex = 0;
};

class CStringTrackKey final : public CTrackKeyBase {
public:
    CStringTrackKey() : CTrackKeyBase(KeyDataKind::String) {}
    std::string m_value;
    bool m_hasValue = false;
};

class CTextTrackKey final : public CTrackKeyBase {
public:
    CTextTrackKey() : CTrackKeyBase(KeyDataKind::Text) {}
    std::string m_text;
    bool m_hasText = false;
    bool m_wrap = false;
    // Horizontal in bits 0-7, vertical in bits 8-15.
    int32_t m_alignment = 0;
    int32_t m_fontIndex = -1;
    // The text is drawn only inside its frame (when it does not fit it).
    bool m_clip = false;
};

// A new key data of that kind, its script class given.
CTrackKeyBase* KeyData_Create(KeyDataKind kind);
