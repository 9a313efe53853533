/*
 * Threads names and functions onto two lists as they are constructed, caches each one's id in its
 * own link on first use, and drops those ids again when the runtime's tables are rebuilt.
 */
#include "script/Links.h"

#include "core/FunctionTable.h"
#include "core/VariableNames.h"
#include "script/Variables.h"

namespace twl {

namespace {

// Constant-initialised, so they are ready before any Name or Function is made.
const Name* s_firstName = nullptr;
const Function* s_firstFunction = nullptr;

} // namespace

Name::Name(const char* text) : m_link{text, -1, 0}, m_next(s_firstName)
{
    s_firstName = this;
}

int32_t Name::Resolve() const
{
    m_link.value = Code_Variable_FindOrAdd(m_link.name);
    return m_link.value;
}

Function::Function(const char* name) : m_link{name, 0, 0}, m_next(s_firstFunction)
{
    s_firstFunction = this;
}

// m_resolved marks the lookup as done, not the value, because -1 is a kept answer: a name found
// nowhere is not searched for again until Forget.
int32_t Function::Resolve() const
{
    int32_t id = -1;
    Code_Function_Find(m_link.name, &id);
    m_link.value = id;
    m_resolved = true;
    return id;
}

const Name* Names_First()
{
    return s_firstName;
}

const Function* Functions_First()
{
    return s_firstFunction;
}

// The entries stay on their lists; only what they cached goes, along with the member ids kept
// outside them.
void Links_Forget()
{
    for (const Name* name = s_firstName; name; name = name->Next()) name->Forget();
    for (const Function* function = s_firstFunction; function; function = function->Next()) function->Forget();
    detail::ForgetMemberIds();
}

} // namespace twl
