#include "core/ValueText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "core/Array.h"
#include "core/Console.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/Members.h"
#include "core/MemoryManager.h"
#include "core/OwnedValue.h"
#include "core/RValue.h"
#include "core/ScriptConversions.h"
#include "core/ScriptRef.h"

// Conversions nest: a struct's toString runs script code that may convert other values, and
// containers may hold themselves. Two counters keep that straight. The conversion depth tells
// a fresh top-level conversion (which may empty the guard) from one made inside another; the
// nesting depth tells a string standing inside a container (quoted) from one at the top.
// Both counters and the guard entries are undone by scope guards, so a raise half-way through
// an element leaves no stale entry to report a later, unrelated container as recursive.

namespace {

std::vector<const void*> g_visited;
int g_conversionDepth = 0;
int g_nestingDepth = 0;

class NestingScope {
public:
    NestingScope() { ++g_nestingDepth; }
    ~NestingScope() { --g_nestingDepth; }
    NestingScope(const NestingScope&) = delete;
    NestingScope& operator=(const NestingScope&) = delete;
};

void AppendValue(std::string& out, const RValue* value);

void AppendReal(std::string& out, double d)
{
    char scratch[VALUE_TEXT_REAL_SIZE];
    out.append(scratch, ValueText_Real(d, scratch));
}

void AppendArray(std::string& out, const RValue* value)
{
    RefDynamicArrayOfRValue* array = value->AsArray();
    if (array == nullptr || VisitedSet_Contains(array)) {
        out += "\"Warning: recursive array found\"";
        return;
    }
    VisitedScope entry(array);
    NestingScope nesting;
    out += "[ ";
    // The length is read on every round: an element's getter may change the array.
    RValue arrayValue = *value;
    for (int32_t i = 0; i < array->m_length; ++i) {
        if (i > 0) out += ',';
        OwnedValue element;
        RValue_GetElement(element.get(), &arrayValue, nullptr, i, false, false);
        AppendValue(out, element.get());
    }
    out += " ]";
}

// The nearest "toString" member up the prototype chain. Scripts set prototypes, so a chain may
// lead round in a circle: the walk gives up after more links than any real chain has.
const RValue* FindToString(PTObjectBase* object)
{
    constexpr int kMaxChainLinks = 1 << 16;
    for (int link = 0; object != nullptr && link < kMaxChainLinks; ++link, object = object->m_prototype)
        if (const RValue* member = PTObjectBase_FindMember(object, "toString")) return member;
    return nullptr;
}

// A struct or method reads as what its "toString" member returns.
void AppendObjectText(std::string& out, PTObjectBase* object)
{
    const RValue* toString = FindToString(object);
    if (!toString || !JS_IsCallable(toString)) return;
    OwnedValue text;
    JS_CallFunction(object, object, text.get(), toString->AsObject(), 0, nullptr);
    if (text.get()->Kind() == VALUE_STRING)
        if (const char* chars = Convert_StringText(text.get())) out += chars;
}

void AppendObject(std::string& out, PTObjectBase* object)
{
    if (object == nullptr) {
        out += "null";
        return;
    }
    if (VisitedSet_Contains(object)) {
        out += "\"Warning: recursive struct found\"";
        return;
    }
    VisitedScope entry(object);
    NestingScope nesting;
    AppendObjectText(out, object);
}

void AppendValue(std::string& out, const RValue* value)
{
    char scratch[256];
    switch (value->Kind()) {
    case VALUE_REAL:
        AppendReal(out, value->AsReal());
        break;
    case VALUE_STRING:
        if (const char* text = Convert_StringText(value)) {
            if (g_nestingDepth > 0) out += '"';
            out += text;
            if (g_nestingDepth > 0) out += '"';
        }
        break;
    case VALUE_ARRAY:
        AppendArray(out, value);
        break;
    case VALUE_PTR:
        if (value->AsPtr() == nullptr) {
            out += "null";
        } else {
            std::snprintf(scratch, sizeof scratch, "%p", value->AsPtr());
            out += scratch;
        }
        break;
    case VALUE_UNDEFINED:
        out += "undefined";
        break;
    case VALUE_OBJECT:
        AppendObject(out, value->AsObject());
        break;
    case VALUE_INT32:
        out += std::to_string(value->AsInt32());
        break;
    case VALUE_INT64:
        out += std::to_string(value->AsInt64());
        break;
    case VALUE_BOOL:
        out += value->AsBool() ? '1' : '0';
        break;
    case VALUE_REF:
        std::snprintf(scratch, sizeof scratch, "ref %d", value->AsInt32());
        out += scratch;
        break;
    case VALUE_UNSET:
        PTError("STRING argument is unset");
        break;
    default:
        break;
    }
}

} // namespace

ValueTextConversionScope::ValueTextConversionScope()
{
    if (g_conversionDepth++ == 0) g_visited.clear();
}

ValueTextConversionScope::~ValueTextConversionScope()
{
    --g_conversionDepth;
}

size_t ValueText_Real(double d, char* out)
{
    const auto copy = [out](const char* text, size_t length) {
        std::memcpy(out, text, length + 1);
        return length;
    };
    if (std::isnan(d)) return copy("NaN", 3);
    if (std::isinf(d)) return d < 0 ? copy("-inf", 4) : copy("inf", 3);
    const int64_t whole = Convert_TruncToInt64(d);
    if (double(whole) == d) {
        // The digits "%lld" writes, without the format's parse.
        const std::to_chars_result written = std::to_chars(out, out + VALUE_TEXT_REAL_SIZE - 1, whole);
        *written.ptr = '\0';
        return size_t(written.ptr - out);
    }
    const int length = std::snprintf(out, VALUE_TEXT_REAL_SIZE, "%.2f", d);
    return length < 0 ? 0 : std::min(size_t(length), VALUE_TEXT_REAL_SIZE - 1);
}

std::string ValueText_Get(const RValue* value)
{
    ValueTextConversionScope scope;
    std::string text;
    AppendValue(text, value);
    return text;
}

void MethodToString(RValue* result, PTObjectBase* self, PTObjectBase* /*other*/, int /*argc*/, RValue* /*args*/)
{
    std::string text = "function";
    if (self != nullptr && self->m_kind == OBJECT_KIND_SCRIPTREF) {
        const char* name = static_cast<CScriptRef*>(self)->m_functionName;
        if (name != nullptr && *name != '\0') (text += ' ') += name;
    }
    RValue_Free(result);
    RValue_MakeString(result, text.c_str());
}

void RValue_ToString(char** cursor, char** start, size_t* capacity, const RValue* value)
{
    std::string text = ValueText_Get(value);
    TextBuffer_Append(cursor, start, capacity, text.c_str());
}

void TextBuffer_Append(char** cursor, char** start, size_t* capacity, const char* text)
{
    if (text == nullptr) return;
    size_t used = *start ? size_t(*cursor - *start) : 0;
    size_t length = std::strlen(text);
    size_t needed = used + length;
    if (*start == nullptr || needed + 1 > *capacity) {
        size_t grown = std::max(*capacity * 2, needed + 1);
        // A failed allocation has been reported by the memory manager; the text stays as it was.
        auto* block = static_cast<char*>(MemoryManager_ReAlloc(*start, grown));
        if (block == nullptr) return;
        *start = block;
        *capacity = grown;
        *cursor = block + used;
    }
    std::memcpy(*cursor, text, length + 1);
    *cursor += length;
}

int VisitedSet_Add(const void* container)
{
    auto at = std::lower_bound(g_visited.begin(), g_visited.end(), container, std::less<>());
    int position = int(at - g_visited.begin());
    g_visited.insert(at, container);
    return position;
}

bool VisitedSet_Contains(const void* container)
{
    return std::binary_search(g_visited.begin(), g_visited.end(), container, std::less<>());
}

void VisitedSet_Remove(int position, const void* container)
{
    if (position < 0 || size_t(position) >= g_visited.size() || g_visited[size_t(position)] != container) {
        g_DebugConsole->Output("This should not happen\n");
        return;
    }
    g_visited.erase(g_visited.begin() + position);
}
