#pragma once
// The script-visible properties of sequences, tracks (and their clip-mask, colour and real
// variants) and sequence instances: the accessor rows of each script class's shared prototype.
// The keyframe and key-data rows are KeyProperties', the eval node's EvalNodeProperties'.

#include "core/ObjectBase.h"
#include "sequence/SequenceScriptClass.h"

// The rows of any sequence script class and their count.
const AccessorClassRow* SequenceProperties_Rows(SequenceScriptClass which, int* count);
