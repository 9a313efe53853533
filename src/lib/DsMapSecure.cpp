#include "lib/DsMapSecure.h"

#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "lib/DsMap.h"
#include "lib/DsTableInternal.h"
#include "platform/Mutex.h"

namespace {

void RaiseMissing()
{
    PTError("%s :: secure map files are not available in this build", Function_CurrentName());
}

// The save forms name a map first: a bad index gets the usual error before the missing feature.
void SaveStandIn(RValue* result, int argc, const RValue* args)
{
    RValue_MakeReal(result, 0.0);
    {
        MutexGuard lock(DsMutex_Get());
        if (!DsMap_Table().FindArg(argc, args, 2)) return;
    }
    RaiseMissing();
}

} // namespace

TWL_BUILTIN(F_DsMapSecureSave)
{
    SaveStandIn(result, argc, args);
}

TWL_BUILTIN(F_DsMapSecureSaveBuffer)
{
    SaveStandIn(result, argc, args);
}

TWL_BUILTIN(F_DsMapSecureLoad)
{
    RValue_MakeReal(result, -1.0);
    RaiseMissing();
}

TWL_BUILTIN(F_DsMapSecureLoadBuffer)
{
    RValue_MakeReal(result, -1.0);
    RaiseMissing();
}
