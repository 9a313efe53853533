#include "script/Frame.h"

#include "core/FunctionTable.h"
#include "core/StructOps.h"

namespace twl {

Value Frame::arg(int i) const
{
    if (i < 0 || i >= m_argc || !m_args || !m_args[i]) return Undefined();
    return Value::CopyOf(m_args[i]);
}

Value Frame::statics() const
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
