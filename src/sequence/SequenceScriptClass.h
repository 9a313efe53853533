#pragma once
// The script classes of the sequence objects: each class's name and the one prototype that its
// objects share, made for the first object of the class under the current root container.
// The accessor rows of each class live with the script properties (SequenceProperties).

class PTObjectBase;

enum class SequenceScriptClass {
    Sequence,
    Track,
    ClipMaskTrack,
    ColourTrack,
    RealTrack,
    Keyframe,
    KeyData,
    AudioKeyData,
    BoolKeyData,
    ColourKeyData,
    GraphicKeyData,
    InstanceKeyData,
    MessageEventKeyData,
    RealKeyData,
    SequenceKeyData,
    SpriteFramesKeyData,
    StringKeyData,
    TextKeyData,
    Instance,
    EvalNode,
};

// Gives the object the class's name and shared prototype.
void SequenceScriptClass_Apply(PTObjectBase* object, SequenceScriptClass which);

// A keyframe store: a plain struct named "SequenceKeyframeStore" with its own "keyframes"
// accessor member.
void SequenceScriptClass_ApplyStore(PTObjectBase* store);
