#pragma once
// TrackEvalNode (a collected object of kind 18): the evaluated state of one track occurrence of a
// playing sequence instance — its parameters, its local transform and the data of its track's
// kind. Nodes form a tree parallel to the track tree and are reused from step to step.
//
// Invariants:
// - Children (the next sibling, the first child) are stored through the write barrier under
//   this node; the parent is the node whose child list holds this one (null at the top level).
// - m_setMask holds the parameter bits given in the latest evaluation, m_holdMask those held by
//   claiming tracks; the origin bit is never held.

#include <cstdint>

#include "gfx/Matrix.h"
#include "lib/SequenceBase.h"

class CSequence;
class CSequenceBaseTrack;

// Parameter bits: 1 << (parameter id mod 32).
constexpr uint32_t kParameterGain = 1u << 5;
constexpr uint32_t kParameterPitch = 1u << 6;
constexpr uint32_t kParameterFalloff = 1u << 7;
constexpr uint32_t kParameterRotation = 1u << 8;
constexpr uint32_t kParameterColourAdd = 1u << 9;
constexpr uint32_t kParameterColourMultiply = 1u << 10;
constexpr uint32_t kParameterPosition = 1u << 14;
constexpr uint32_t kParameterScale = 1u << 15;
constexpr uint32_t kParameterOrigin = 1u << 16;
constexpr uint32_t kParameterImageSpeed = 1u << 17;
constexpr uint32_t kParameterImageIndex = 1u << 18;
constexpr uint32_t kParameterFrameSize = 1u << 20;
constexpr uint32_t kParameterCharacterSpacing = 1u << 21;
constexpr uint32_t kParameterLineSpacing = 1u << 22;
constexpr uint32_t kParameterParagraphSpacing = 1u << 23;

// Flags of a node.
constexpr uint8_t kNodeOriginXGiven = 1;
constexpr uint8_t kNodeOriginYGiven = 2;
constexpr uint8_t kNodeImageSpeedGiven = 4;
constexpr uint8_t kNodeImageIndexGiven = 8;

class TrackEvalNode final : public CSequenceBaseClass {
public:
    TrackEvalNode();

    bool Mark(uint32_t* bitmap, int32_t capacity) override;

    CSequenceBaseTrack* m_track = nullptr;
    Matrix m_matrix{};
    float m_evaluatedHead = -1.0f;
    uint8_t m_flags = 0;
    uint32_t m_holdMask = 0;
    uint32_t m_setMask = 0;
    float m_positionX = 0.0f;
    float m_positionY = 0.0f;
    float m_rotation = 0.0f;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_colourMultiply[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_colourAdd[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_originX = 0.0f;
    float m_originY = 0.0f;
    float m_gain = 1.0f;
    float m_pitch = 1.0f;
    float m_falloff = 0.0f;
    float m_imageIndex = 0.0f;
    float m_imageSpeed = 1.0f;
    // Image frames advanced since the covering keyframe's start; -1 for none.
    float m_integratedImageIndex = 0.0f;
    // The data of the track's kind: graphic, audio, nested sequence, instance, text.
    struct {
        int32_t spriteIndex = 0;
        int32_t emitter = 0;
        int32_t voice = 0;
        CSequence* sequence = nullptr;
        int32_t sequenceIndex = 0;
        int32_t instanceId = 0;
        float frameSizeX = 0.0f;
        float frameSizeY = 0.0f;
        float characterSpacing = 0.0f;
        float lineSpacing = 0.0f;
        float paragraphSpacing = 0.0f;
    } m_kind;
    TrackEvalNode* m_next = nullptr;
    TrackEvalNode* m_parent = nullptr;
    TrackEvalNode* m_firstChild = nullptr;
};
