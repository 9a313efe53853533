#include "asset/ExtensionPackage.h"

#include <cstring>

namespace {

template <class T>
void Resize(std::vector<std::unique_ptr<T>>& list, int32_t count)
{
    const size_t size = count < 0 ? 0 : size_t(count);
    list.resize(size);
    for (std::unique_ptr<T>& entry : list)
        if (!entry) entry = std::make_unique<T>();
}

template <class T>
T* At(const std::vector<std::unique_ptr<T>>& list, int32_t index)
{
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)].get() : nullptr;
}

} // namespace

void ExtensionText::Set(const char* text)
{
    if (text)
        m_text = text;
    else
        m_text.reset();
}

uint32_t CExtensionFunction::GetArgumentKind(int32_t index) const
{
    return index >= 0 && index < EXTENSION_ARGUMENT_KINDS ? m_argumentKinds[size_t(index)] : EXTENSION_VALUE_REAL;
}

void CExtensionFunction::SetArgumentKind(int32_t index, uint32_t kind)
{
    if (index >= 0 && index < EXTENSION_ARGUMENT_KINDS) m_argumentKinds[size_t(index)] = kind;
}

void CExtensionFile::SetFunctionCount(int32_t count)
{
    Resize(m_functions, count);
}

CExtensionFunction* CExtensionFile::GetFunction(int32_t index) const
{
    return At(m_functions, index);
}

bool CExtensionFile::IsScriptFile() const
{
    const char* name = m_fileName.Get();
    return name != nullptr && Extension_IsScriptFileName(name);
}

void CExtensionPackage::SetFileCount(int32_t count)
{
    Resize(m_files, count);
}

CExtensionFile* CExtensionPackage::GetFile(int32_t index) const
{
    return At(m_files, index);
}

void CExtensionPackage::SetOptionCount(int32_t count)
{
    Resize(m_options, count);
}

CExtensionOption* CExtensionPackage::GetOption(int32_t index) const
{
    return At(m_options, index);
}

CExtensionFunction* CExtensionPackage::FindFunction(const char* name) const
{
    for (const std::unique_ptr<CExtensionFile>& file : m_files)
        for (int32_t i = 0; i < file->GetFunctionCount(); ++i)
            if (file->GetFunction(i)->m_name.Equals(name)) return file->GetFunction(i);
    return nullptr;
}

CExtensionOption* CExtensionPackage::FindOption(const char* name) const
{
    for (const std::unique_ptr<CExtensionOption>& option : m_options)
        if (option->m_name.Equals(name)) return option.get();
    return nullptr;
}
