#include "asset/Extension.h"

// The package table, its reader and the option queries. The reader reads the whole chunk into a
// new table before it replaces the old one, so a malformed chunk leaves no half-read packages
// behind; every offset and count goes through the data file's bounds-checked reader.

#include <cstdlib>
#include <memory>
#include <vector>

#include "asset/Dll.h"
#include "asset/ExtensionInternal.h"
#include "asset/ExtensionPackage.h"
#include "core/Array.h"
#include "core/ObjectBase.h"
#include "core/ObjectTable.h"
#include "core/OwnedValue.h"
#include "core/RValue.h"
#include "runner/data/DataReader.h"
#include "runner/data/LayoutReader.h"

namespace {

using PackageTable = std::vector<std::unique_ptr<CExtensionPackage>>;

PackageTable& Packages()
{
    static PackageTable packages;
    return packages;
}

// The record offsets of a counted list at an absolute offset; 0 names an empty list.
std::vector<uint32_t> ReadOffsetList(DataReader& chunk, uint32_t at, const char* what)
{
    if (at == 0) return {};
    DataReader list = chunk.RecordAt(at, 4);
    const uint32_t count = list.U32();
    if (!list.CountFits(count, 4)) {
        chunk.Fail("EXTN: %u %s do not fit the file", count, what);
        return {};
    }
    std::vector<uint32_t> offsets(count);
    for (uint32_t& offset : offsets) offset = list.U32();
    return offsets;
}

void ReadFunction(DataReader& chunk, uint32_t at, CExtensionFunction& function)
{
    if (at == 0) return; // left fresh
    DataReader record = chunk.RecordAt(at, Layout_Size<ExtensionFunctionRecord>() + 4);
    ExtensionFunctionRecord fields;
    if (!Layout_Read(record, fields)) return;
    const int32_t argumentCount = record.I32();
    if (argumentCount > 0 && !record.CountFits(uint32_t(argumentCount), 4)) {
        chunk.Fail("EXTN: %d argument kinds of function %s do not fit the file", argumentCount,
                   fields.name != nullptr ? fields.name : "");
        return;
    }
    if (fields.id > EXTENSION_MAX_FUNCTION_ID) {
        chunk.Fail("EXTN: function %s has id %d, above %d", fields.name != nullptr ? fields.name : "", fields.id,
                   EXTENSION_MAX_FUNCTION_ID);
        return;
    }
    function.m_name.Set(fields.name);
    function.m_id = fields.id;
    function.m_kind = fields.kind;
    function.m_returnKind = fields.returnKind;
    function.m_externalName.Set(fields.externalName);
    function.m_argumentCount = argumentCount;
    for (int32_t i = 0; i < argumentCount && i < EXTENSION_ARGUMENT_KINDS; ++i)
        function.SetArgumentKind(i, record.U32());
}

void ReadFile(DataReader& chunk, uint32_t at, CExtensionFile& file)
{
    if (at == 0) return;
    DataReader record = chunk.RecordAt(at, Layout_Size<ExtensionFileRecord>() + 4);
    ExtensionFileRecord fields;
    if (!Layout_Read(record, fields)) return;
    const int32_t count = record.I32();
    if (count > 0 && !record.CountFits(uint32_t(count), 4)) {
        chunk.Fail("EXTN: %d functions of file %s do not fit the file", count,
                   fields.fileName != nullptr ? fields.fileName : "");
        return;
    }
    file.m_fileName.Set(fields.fileName);
    file.m_finalFunction.Set(fields.finalFunction);
    file.m_initFunction.Set(fields.initFunction);
    file.m_kind = fields.kind;
    file.SetFunctionCount(count);
    std::vector<uint32_t> offsets(size_t(file.GetFunctionCount()));
    for (uint32_t& offset : offsets) offset = record.U32();
    for (int32_t i = 0; i < file.GetFunctionCount() && !chunk.Failed(); ++i)
        ReadFunction(chunk, offsets[size_t(i)], *file.GetFunction(i));
}

void ReadOption(DataReader& chunk, uint32_t at, CExtensionOption& option)
{
    if (at == 0) return;
    DataReader record = chunk.RecordAt(at, Layout_Size<ExtensionOptionRecord>());
    ExtensionOptionRecord fields;
    if (!Layout_Read(record, fields)) return;
    option.m_name.Set(fields.name);
    option.m_value.Set(fields.value);
    option.m_kind = fields.kind;
}

std::unique_ptr<CExtensionPackage> ReadPackage(DataReader& chunk, uint32_t at)
{
    DataReader record = chunk.RecordAt(at, Layout_Size<ExtensionPackageRecord>());
    ExtensionPackageRecord fields;
    if (!Layout_Read(record, fields)) return nullptr;
    auto package = std::make_unique<CExtensionPackage>();
    package->m_folder.Set(fields.folder);
    package->m_name.Set(fields.name);
    package->m_third.Set(fields.third);
    const std::vector<uint32_t> files = ReadOffsetList(chunk, fields.files.value, "files");
    package->SetFileCount(int32_t(files.size()));
    for (size_t i = 0; i < files.size() && !chunk.Failed(); ++i)
        ReadFile(chunk, files[i], *package->GetFile(int32_t(i)));
    const std::vector<uint32_t> options = ReadOffsetList(chunk, fields.options.value, "options");
    package->SetOptionCount(int32_t(options.size()));
    for (size_t i = 0; i < options.size() && !chunk.Failed(); ++i)
        ReadOption(chunk, options[i], *package->GetOption(int32_t(i)));
    return chunk.Failed() ? nullptr : std::move(package);
}

const CExtensionPackage* PackageAt(int32_t index)
{
    const PackageTable& packages = Packages();
    return index >= 0 && size_t(index) < packages.size() ? packages[size_t(index)].get() : nullptr;
}

bool InRange(int32_t index)
{
    return index >= 0 && size_t(index) < Packages().size();
}

void MakeUndefined(RValue* result)
{
    RValue_Free(result);
    RValue_MakeUndefined(result);
}

// An option's value as its kind reads it.
void ConvertOption(const CExtensionOption& option, RValue* result)
{
    const char* text = option.m_value.Get();
    switch (option.m_kind) {
    case EXTENSION_OPTION_BOOL:
        RValue_MakeBool(result, option.m_value.Equals("True"));
        break;
    case EXTENSION_OPTION_REAL:
        RValue_MakeReal(result, text != nullptr ? std::strtod(text, nullptr) : 0.0);
        break;
    case EXTENSION_OPTION_STRING:
        RValue_MakeString(result, text != nullptr ? text : "");
        break;
    default:
        RValue_MakeUndefined(result);
        break;
    }
}

} // namespace

bool EXTN_Load(DataReader& chunk)
{
    Packages().clear();
    const uint32_t count = chunk.U32();
    if (!chunk.CountFits(count, 4)) {
        chunk.Fail("EXTN: %u packages do not fit the chunk", count);
        return false;
    }
    PackageTable read(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = chunk.U32();
        if (offset == 0) continue;
        read[i] = ReadPackage(chunk, offset);
        if (chunk.Failed()) return false;
    }
    if (chunk.Failed()) return false;
    Packages() = std::move(read);
    return true;
}

int32_t Extension_PackageCount()
{
    return int32_t(Packages().size());
}

CExtensionPackage* Extension_GetPackage(int32_t index)
{
    return const_cast<CExtensionPackage*>(PackageAt(index));
}

int32_t Extension_FindPackage(const char* name)
{
    const PackageTable& packages = Packages();
    for (size_t i = 0; i < packages.size(); ++i)
        if (packages[i] && packages[i]->m_name.Equals(name)) return int32_t(i);
    return -1;
}

int32_t Extension_FindFunction(const char* name)
{
    for (const std::unique_ptr<CExtensionPackage>& package : Packages()) {
        if (!package) continue;
        const CExtensionFunction* function = package->FindFunction(name);
        if (function != nullptr && function->m_id >= 0) return function->m_id;
    }
    return -1;
}

int32_t Extension_GetOptionCount(int32_t package)
{
    if (!InRange(package)) return -1;
    const CExtensionPackage* found = PackageAt(package);
    return found != nullptr ? found->GetOptionCount() : 0;
}

void Extension_GetOptionNames(int32_t package, RValue* result)
{
    MakeUndefined(result);
    if (!InRange(package)) return;
    CreateArrayOfReals(result, 0);
    const CExtensionPackage* found = PackageAt(package);
    if (found == nullptr) return;
    for (int32_t i = 0; i < found->GetOptionCount(); ++i) {
        const char* name = found->GetOption(i)->m_name.Get();
        OwnedValue element;
        RValue_MakeString(element.get(), name != nullptr ? name : "");
        ArrayValue_Push(result, element.get());
    }
}

void Extension_GetOptionValue(int32_t package, const char* option, RValue* result)
{
    MakeUndefined(result);
    const CExtensionPackage* found = PackageAt(package);
    const CExtensionOption* entry = found != nullptr ? found->FindOption(option) : nullptr;
    if (entry != nullptr) ConvertOption(*entry, result);
}

void Extension_GetOptions(int32_t package, RValue* result)
{
    MakeUndefined(result);
    if (!InRange(package)) return;
    PTObjectBase* object = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    PTObjectBase_MakePlainObject(object);
    RValue_MakeObject(result, object);
    const CExtensionPackage* found = PackageAt(package);
    if (found == nullptr) return;
    for (int32_t i = 0; i < found->GetOptionCount(); ++i) {
        const char* name = found->GetOption(i)->m_name.Get();
        if (name == nullptr) continue;
        // Looked up again by name: a repeated name holds its first option's value.
        OwnedValue value;
        ConvertOption(*found->FindOption(name), value.get());
        object->AddValue(name, value.get(), MEMBER_ATTRIBUTES_DEFAULT);
    }
}

void Extension_Reset()
{
    ExtensionIds_Reset();
    Packages().clear();
    DLL_Reset();
}
