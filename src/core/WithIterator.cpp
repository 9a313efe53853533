#include "core/WithIterator.h"

#include "core/RValue.h"

int32_t WithIterator_Begin(WithIterator* it, PTObjectBase** self, PTObjectBase** other, const RValue*)
{
    *it = WithIterator{*self, *other, nullptr, nullptr};
    return -1;
}

bool WithIterator_Next(WithIterator*, PTObjectBase**, PTObjectBase**)
{
    return false;
}

void WithIterator_End(WithIterator* it, PTObjectBase** self, PTObjectBase** other)
{
    *self = it->savedSelf;
    *other = it->savedOther;
}

int32_t WithIterator_BeginObject(WithIterator*, PTObjectBase**, int32_t)
{
    return 0;
}

WithLoop::WithLoop(PTObjectBase** self, PTObjectBase** other, const RValue* target)
    : m_it{}, m_self(self), m_other(other), m_count(WithIterator_Begin(&m_it, self, other, target)),
      m_valid(m_count > 0)
{
}

WithLoop::~WithLoop()
{
    WithIterator_End(&m_it, m_self, m_other);
}

void WithLoop::Next()
{
    m_valid = WithIterator_Next(&m_it, m_self, m_other);
}
