/*
 * Looks up the fake cursor library already present in the process, resolves its four entry points
 * and forwards the tests' calls to them. While m_library is null, Reset and Answer do nothing and
 * Calls and Names return empty lists, so only Loaded tells an absent library from a game that made
 * no calls.
 */
#include "FakeCursorExtension.h"

#include <dlfcn.h>

FakeCursorExtension::FakeCursorExtension(const std::filesystem::path& library)
{
    // Only the instance the runner loaded: a load of our own would record nothing of the game's.
    m_library = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (m_library == nullptr) return;
    m_reset = reinterpret_cast<FakeNativeCursorResetFunction>(dlsym(m_library, "FakeNativeCursor_Reset"));
    m_answer = reinterpret_cast<FakeNativeCursorAnswerFunction>(dlsym(m_library, "FakeNativeCursor_Answer"));
    m_count = reinterpret_cast<FakeNativeCursorCallCountFunction>(dlsym(m_library, "FakeNativeCursor_CallCount"));
    m_get = reinterpret_cast<FakeNativeCursorGetCallFunction>(dlsym(m_library, "FakeNativeCursor_GetCall"));
    // All or nothing: with one symbol missing the handle is given back and nulled, so a single
    // check of m_library covers all four pointers.
    if (!m_reset || !m_answer || !m_count || !m_get) {
        dlclose(m_library);
        m_library = nullptr;
    }
}

FakeCursorExtension::~FakeCursorExtension()
{
    // Drops only the reference that dlopen added; RTLD_NOLOAD still counts one.
    if (m_library != nullptr) dlclose(m_library);
}

void FakeCursorExtension::Reset()
{
    if (m_library != nullptr) m_reset();
}

void FakeCursorExtension::Answer(const char* function, double result, uint64_t handle)
{
    if (m_library != nullptr) m_answer(function, result, handle);
}

std::vector<CursorCall> FakeCursorExtension::Calls() const
{
    std::vector<CursorCall> calls;
    if (m_library == nullptr) return calls;
    for (size_t i = 0, count = m_count(); i < count; ++i) {
        const FakeNativeCursorCall* call = m_get(i);
        CursorCall copy;
        copy.function = call->function;
        copy.size = call->size;
        // Kept apart from the bytes, so a null record differs from an empty one.
        copy.hasRecord = call->record != nullptr;
        if (call->record != nullptr) copy.record.assign(call->record, call->record + call->recordBytes);
        if (call->path != nullptr) copy.path = call->path;
        if (call->source != nullptr) copy.source.assign(call->source, call->source + call->sourceBytes);
        copy.pointer = call->pointer;
        copy.flag = call->flag;
        calls.push_back(std::move(copy));
    }
    return calls;
}

std::vector<std::string> FakeCursorExtension::Names() const
{
    std::vector<std::string> names;
    for (const CursorCall& call : Calls()) names.push_back(call.function);
    return names;
}
