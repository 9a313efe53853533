#pragma once
// The script-visible properties of keyframe stores, keyframes and the key-data classes: the
// accessor rows of each class's shared prototype, and a store's own "keyframes" member.

#include "core/ObjectBase.h"
#include "sequence/SequenceScriptClass.h"

// The rows of the keyframe and key-data classes; null with 0 for any other class.
const AccessorClassRow* KeyProperties_Rows(SequenceScriptClass which, int* count);

// Gives a keyframe store its own "keyframes" accessor member.
void KeyProperties_AddStoreMember(PTObjectBase* store);
