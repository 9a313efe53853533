#pragma once
// The authoring kit for compiled scripts: what a compiled-script source includes.

#include "script/Bitwise.h"
#include "script/BufferDirect.h"
#include "script/Bytes.h"
#include "script/Calls.h"
#include "script/Control.h"
#include "script/DebugMessage.h"
#include "script/DrawDirect.h"
#include "script/Frame.h"
#include "script/GridDirect.h"
#include "script/KeyboardCheck.h"
#include "script/Links.h"
#include "script/Literals.h"
#include "script/MathDirect.h"
#include "script/SharedMethods.h"
#include "script/SpriteDirect.h"
#include "script/Value.h"
#include "script/Variables.h"
#include "script/VertexDirect.h"

// The declaration of every compiled entry of the program (or script library) being built, which
// its compiled-code step writes (cmake/CompiledCode.cmake); a target without that step has none.
#if __has_include(<CompiledEntries.h>)
#include <CompiledEntries.h>
#endif
