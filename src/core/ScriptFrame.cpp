#include "core/ScriptFrame.h"

ScriptFrame* ScriptFrameHead = nullptr;
