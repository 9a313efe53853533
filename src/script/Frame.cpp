#include "script/Frame.h"

#include "core/FunctionTable.h"
#include "core/StructOps.h"

namespace twl {

Value Frame::Statics() const
{
    PTObjectBase* statics = GetScriptStaticObject(m_ownLink.value);
    return statics ? Object(statics) : Undefined();
}

bool Frame::FirstRun() const
{
    PTObjectBase* statics = GetScriptStaticObject(m_ownLink.value);
    if (!statics) return true;
    // The mark is a member no script can name; "@@CopyStatic@@" leaves it out of its copies.
    if (statics->FindVariable(STATICS_INITIALISED_ID)) return false;
    RValue_MakeBool(statics->FindOrCreateVariable(STATICS_INITIALISED_ID), true);
    return true;
}

} // namespace twl
