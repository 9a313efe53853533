#include "platform/SharedLibraries.h"

#include <dlfcn.h>

bool SharedLibraries::Open(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        // Local: the symbols are reached through Find only, and never take the place of others.
        void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* reason = dlerror();
            m_error = reason != nullptr ? reason : std::string(name) + " cannot be opened";
            return false;
        }
        m_handles.push_back(handle);
    }
    return true;
}

void* SharedLibraries::Find(const char* symbol)
{
    for (void* handle : m_handles)
        if (void* address = dlsym(handle, symbol)) return address;
    m_error = std::string("no library has ") + symbol;
    return nullptr;
}
