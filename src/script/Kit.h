#pragma once
// The authoring kit for compiled scripts: what a compiled-script source includes.

#include "script/Calls.h"
#include "script/Control.h"
#include "script/Frame.h"
#include "script/Links.h"
#include "script/Literals.h"
#include "script/Value.h"
#include "script/Variables.h"
