#include "AssetScripts.h"

#include "script/Kit.h"

using namespace twl;

AssetArgsCall g_assetArgsCall;

// A script whose name a room of the asset games shares.
TWL_SCRIPT(scr_shared)
{
    frame.Line(1);
    return Real(7);
}

// Keeps its arguments and gives ten times their count.
TWL_SCRIPT(asset_args)
{
    frame.Line(1);
    g_assetArgsCall = AssetArgsCall{frame.ArgCount(), {}};
    for (int i = 0; i < frame.ArgCount(); ++i) g_assetArgsCall.arguments.push_back(frame.Arg(i).ToText());
    return Real(10 * frame.ArgCount());
}

TWL_NAME(made_by);

// The constructor of the asset tests' effect fx_probe: its struct carries one member of its own.
TWL_CONSTRUCTOR(fx_probe)
{
    frame.Line(1);
    Set(self, n_made_by, "fx_probe"_s);
    return Undefined();
}
