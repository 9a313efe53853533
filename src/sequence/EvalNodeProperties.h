#pragma once
// The script-visible properties of eval nodes: the accessor rows of "SequenceEvalNode".

#include "core/ObjectBase.h"

const AccessorClassRow* EvalNodeProperties_Rows(int* count);
