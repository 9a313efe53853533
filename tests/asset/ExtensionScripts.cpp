#include "ExtensionScripts.h"

#include "script/Kit.h"

using namespace twl;

int g_extensionScriptInits = 0;
int g_extensionScriptFinals = 0;

// An initialisation function a package names, run as this script.
TWL_SCRIPT(ext_initialise)
{
    frame.Line(1);
    ++g_extensionScriptInits;
    return Undefined();
}

TWL_SCRIPT(ext_script_final)
{
    frame.Line(1);
    ++g_extensionScriptFinals;
    return Undefined();
}
