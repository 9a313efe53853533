#include "core/ScriptFrame.h"

#include "core/Assert.h"
#include "core/RValue.h"

ScriptFrame* ScriptFrameHead = nullptr;

ScriptFrameScope::ScriptFrameScope(const char* name)
    : m_frame{ScriptFrameHead, name, 0}, m_savedSelf(nullptr), m_setsSelf(false)
{
    ScriptFrameHead = &m_frame;
}

ScriptFrameScope::ScriptFrameScope(const char* name, PTObjectBase* self)
    : m_frame{ScriptFrameHead, name, 0}, m_savedSelf(CurrentSelf), m_setsSelf(true)
{
    ScriptFrameHead = &m_frame;
    CurrentSelf = self;
}

ScriptFrameScope::~ScriptFrameScope()
{
    TWL_ASSERT(ScriptFrameHead == &m_frame, "frames end in the reverse order they began");
    ScriptFrameHead = m_frame.previous;
    if (m_setsSelf) CurrentSelf = m_savedSelf;
}
