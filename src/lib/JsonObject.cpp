/*
 * Builds, reads and serializes reference-counted JSON trees. A value carries its own deleter and
 * writer as function pointers, set when it is created, so releasing or printing a tree dispatches
 * through them and recurses into members and elements. Containers hold one reference to each
 * child, taken over from the caller when it is added, and drop it when the container dies. The
 * text of a tree is written into a buffer cached on the value that was asked for it, and children
 * append to that same buffer. The counts are plain integers, so sharing a tree between threads
 * needs outside locking.
 */
#include "lib/JsonObject.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "core/MemoryManager.h"
#include "lib/RealDigits32.h"

// Number text is formatted and scanned with std::to_chars and std::from_chars, so a locale
// whose decimal separator is a comma never reaches JSON.

namespace {

// Bytes that json_escape_str looks at: the controls, the quote, the slashes, and the
// terminator (which ends the run).
constexpr bool NeedsEscape(unsigned char c)
{
    // The terminator falls under c < 0x20, so a scan with this test stops at the end of the text
    // by itself. Bytes from 0x80 up pass, which leaves UTF-8 sequences whole.
    return c < 0x20 || c == '"' || c == '\\' || c == '/';
}

int Append(printbuf* pb, const char* text)
{
    return printbuf_memappend(pb, text, int64_t(std::strlen(text)));
}

// ---- deleters ----

void DeleteBase(json_object* value)
{
    // The cached text goes with the value, so a pointer returned by json_object_to_json_string
    // dies here too.
    printbuf_free(value->pb);
    MemoryManager::Free(value);
}

void DeleteString(json_object* value)
{
    MemoryManager::Free(value->o.c_string);
    DeleteBase(value);
}

void DeleteObject(json_object* value)
{
    lh_table_free(value->o.c_object);
    DeleteBase(value);
}

void DeleteArray(json_object* value)
{
    array_list_free(value->o.c_array);
    DeleteBase(value);
}

// Undoes json_object_object_add: frees the duplicated key and drops the table's one reference. The
// value survives if another holder has taken its own.
void FreeMember(lh_entry* entry)
{
    MemoryManager::Free(const_cast<void*>(entry->k));
    json_object_put(static_cast<json_object*>(const_cast<void*>(entry->v)));
}

void FreeElement(void* element)
{
    json_object_put(static_cast<json_object*>(element));
}

// ---- writers ----

int WriteValue(json_object* value, printbuf* pb, int32_t depth)
{
    // Inside containers a null pointer stands for JSON null, and it has no writer to dispatch to.
    if (!value) return Append(pb, "null");
    return value->o_to_json_string(value, pb, depth);
}

int WriteNull(json_object*, printbuf* pb, int32_t)
{
    return Append(pb, "null");
}

int WriteBoolean(json_object* value, printbuf* pb, int32_t)
{
    return Append(pb, value->o.c_boolean ? "true" : "false");
}

int WriteInt(json_object* value, printbuf* pb, int32_t)
{
    return json_append_int(pb, value->o.c_int);
}

int WriteDouble(json_object* value, printbuf* pb, int32_t)
{
    return json_append_double(pb, value->o.c_double);
}

int WriteString(json_object* value, printbuf* pb, int32_t)
{
    if (Append(pb, "\"") < 0 || json_escape_str(pb, value->o.c_string) < 0) return -1;
    return Append(pb, "\"");
}

// Elements 1 and 2 come out as "[ 1, 2 ]", no elements as "[ ]". The depth limit bounds the
// recursion; an empty array passes at the deepest level because it goes no further down.
int WriteArray(json_object* value, printbuf* pb, int32_t depth)
{
    if (depth + 1 >= JSON_MAX_DEPTH && value->o.c_array->length > 0) return -1;
    if (Append(pb, "[") < 0) return -1;
    array_list* list = value->o.c_array;
    for (int32_t i = 0; i < list->length; ++i) {
        if (Append(pb, i == 0 ? " " : ", ") < 0) return -1;
        if (WriteValue(static_cast<json_object*>(list->array[i]), pb, depth + 1) < 0) return -1;
    }
    return Append(pb, " ]");
}

// Members appear in insertion order, as in { "a": 1, "b": 2 }, and none gives "{ }". Keys are
// escaped like string values. The depth rule is the same as for arrays.
int WriteObject(json_object* value, printbuf* pb, int32_t depth)
{
    lh_table* members = value->o.c_object;
    if (depth + 1 >= JSON_MAX_DEPTH && members->count > 0) return -1;
    if (Append(pb, "{") < 0) return -1;
    for (lh_entry* e = members->head; e; e = e->next) {
        if (e != members->head && Append(pb, ",") < 0) return -1;
        if (Append(pb, " \"") < 0 || json_escape_str(pb, static_cast<const char*>(e->k)) < 0 || Append(pb, "\": ") < 0)
            return -1;
        if (WriteValue(static_cast<json_object*>(const_cast<void*>(e->v)), pb, depth + 1) < 0) return -1;
    }
    return Append(pb, " }");
}

// The zeroed allocation leaves the payload and the cached text null until they are set. The caller
// owns the single initial reference.
json_object* NewValue(json_type type, json_object_delete_fn deleter, json_object_to_json_string_fn writer)
{
    auto* value = static_cast<json_object*>(MemoryManager_calloc(1, sizeof(json_object)));
    if (!value) return nullptr;
    value->o_type = type;
    value->o_delete = deleter;
    value->o_to_json_string = writer;
    value->ref_count = 1;
    return value;
}

bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The longest prefix of the text (after white space) that reads as a number of type T, as
// the "%d" and "%lg" scans read it; false when there is none.
template <class T>
bool ScanNumber(const char* text, T* out)
{
    while (IsSpace(*text)) ++text;
    // from_chars rejects a leading plus, so it is skipped here: "+5" reads as 5. "+-5" keeps its
    // plus and fails, instead of reading as -5.
    if (*text == '+' && text[1] != '-') ++text;
    const char* end = text + std::strlen(text);
    std::from_chars_result r;
    if constexpr (std::is_floating_point_v<T>)
        r = std::from_chars(text, end, *out, std::chars_format::general);
    else
        r = std::from_chars(text, end, *out);
    // Trailing text is no error, but a number outside the range of T is: "2147483648" fails as an
    // int32_t.
    return r.ec == std::errc();
}

} // namespace

json_object* json_object_new_null()
{
    return NewValue(json_type_null, DeleteBase, WriteNull);
}

json_object* json_object_new_boolean(bool flag)
{
    json_object* value = NewValue(json_type_boolean, DeleteBase, WriteBoolean);
    if (value) value->o.c_boolean = flag;
    return value;
}

json_object* json_object_new_int(int32_t number)
{
    json_object* value = NewValue(json_type_int, DeleteBase, WriteInt);
    if (value) value->o.c_int = number;
    return value;
}

json_object* json_object_new_double(double number)
{
    json_object* value = NewValue(json_type_double, DeleteBase, WriteDouble);
    if (value) value->o.c_double = number;
    return value;
}

json_object* json_object_new_string(const char* text)
{
    json_object* value = NewValue(json_type_string, DeleteString, WriteString);
    if (!value) return nullptr;
    value->o.c_string = MemoryManager_strdup(text ? text : "");
    if (!value->o.c_string) {
        // The type's own deleter is bypassed because its payload was never made.
        DeleteBase(value);
        return nullptr;
    }
    return value;
}

json_object* json_object_new_array()
{
    json_object* value = NewValue(json_type_array, DeleteArray, WriteArray);
    if (!value) return nullptr;
    value->o.c_array = array_list_new(FreeElement);
    if (!value->o.c_array) {
        DeleteBase(value);
        return nullptr;
    }
    return value;
}

json_object* json_object_new_object()
{
    json_object* value = NewValue(json_type_object, DeleteObject, WriteObject);
    if (!value) return nullptr;
    value->o.c_object = lh_kchar_table_new(16, FreeMember);
    if (!value->o.c_object) {
        DeleteBase(value);
        return nullptr;
    }
    return value;
}

json_object* json_object_get(json_object* value)
{
    if (value) ++value->ref_count;
    return value;
}

// Drops one reference, and the last one deletes the value with its subtree. Null is accepted, so
// null children need no check by the callers.
void json_object_put(json_object* value)
{
    if (value && --value->ref_count == 0) value->o_delete(value);
}

json_type json_object_get_type(const json_object* value)
{
    // A null pointer counts as JSON null, which lets the typed getters below take one and fall to
    // their default.
    return value ? value->o_type : json_type_null;
}

bool json_object_is_type(const json_object* value, json_type type)
{
    return json_object_get_type(value) == type;
}

bool json_object_get_boolean(const json_object* value)
{
    switch (json_object_get_type(value)) {
    case json_type_boolean:
        return value->o.c_boolean;
    case json_type_int:
        return value->o.c_int != 0;
    case json_type_double:
        return value->o.c_double != 0;
    case json_type_string:
        // Any non-empty text is true, including "false" and "0".
        return value->o.c_string[0] != 0;
    default:
        return false;
    }
}

int32_t json_object_get_int(const json_object* value)
{
    switch (json_object_get_type(value)) {
    case json_type_int:
        return value->o.c_int;
    case json_type_boolean:
        return value->o.c_boolean ? 1 : 0;
    case json_type_double: {
        // Truncation toward zero, held to the 32-bit range rather than undefined outside it.
        double d = value->o.c_double;
        // fmin and fmax ignore a NaN operand, so NaN would come out as a limit of the range if it
        // were not caught first.
        if (std::isnan(d)) return 0;
        // 3.9 gives 3, -3.9 gives -3, and 1e10 is held to 2147483647.
        return int32_t(std::fmax(std::fmin(std::trunc(d), 2147483647.0), -2147483648.0));
    }
    case json_type_string: {
        int32_t number = 0;
        // "12abc" gives 12; text with no leading number, or one that does not fit, gives 0.
        return ScanNumber(value->o.c_string, &number) ? number : 0;
    }
    default:
        return 0;
    }
}

double json_object_get_double(const json_object* value)
{
    switch (json_object_get_type(value)) {
    case json_type_double:
        return value->o.c_double;
    case json_type_int:
        return value->o.c_int;
    case json_type_boolean:
        return value->o.c_boolean ? 1.0 : 0.0;
    case json_type_string: {
        double number = 0;
        return ScanNumber(value->o.c_string, &number) ? number : 0.0;
    }
    default:
        return 0.0;
    }
}

// A string yields its raw text, without quotes or escapes; other types yield their JSON text.
// Either way the pointer belongs to the value and must not be freed.
const char* json_object_get_string(json_object* value)
{
    if (!value) return nullptr;
    if (value->o_type == json_type_string) return value->o.c_string;
    return json_object_to_json_string(value);
}

lh_table* json_object_get_object(const json_object* value)
{
    return json_object_is_type(value, json_type_object) ? value->o.c_object : nullptr;
}

// Takes over the caller's reference to value on every path: when it cannot be stored, it is
// released here. The key is copied, so the caller keeps its own.
void json_object_object_add(json_object* object, const char* key, json_object* value)
{
    lh_table* members = json_object_get_object(object);
    char* copy = members ? MemoryManager_strdup(key ? key : "") : nullptr;
    if (!copy) {
        json_object_put(value);
        return;
    }
    // The insert does not look for an equal key, so the old member is removed first. Setting an
    // existing key therefore moves it to the end of the order.
    lh_table_delete(members, copy);
    if (lh_table_insert(members, copy, value) != 0) {
        MemoryManager::Free(copy);
        json_object_put(value);
    }
}

// The result is borrowed; call json_object_get to keep it beyond the object's life. Null can mean
// an absent key or a member whose value is JSON null.
json_object* json_object_object_get(json_object* object, const char* key)
{
    lh_table* members = json_object_get_object(object);
    if (!members || !key) return nullptr;
    return static_cast<json_object*>(const_cast<void*>(lh_table_lookup(members, key)));
}

void json_object_array_add(json_object* array, json_object* value)
{
    // As with members, the reference is consumed even when the target is no array or cannot grow.
    if (!json_object_is_type(array, json_type_array) || array_list_add(array->o.c_array, value) != 0)
        json_object_put(value);
}

int32_t json_object_array_length(const json_object* array)
{
    return json_object_is_type(array, json_type_array) ? array_list_length(array->o.c_array) : 0;
}

json_object* json_object_array_get_idx(json_object* array, int32_t index)
{
    if (!json_object_is_type(array, json_type_array)) return nullptr;
    return static_cast<json_object*>(array_list_get_idx(array->o.c_array, index));
}

// The text lives in the value's own buffer, so the next call on the same value overwrites it. A
// caller who needs it longer must copy it.
const char* json_object_to_json_string(json_object* value)
{
    if (!value) return "null";
    if (!value->pb) {
        value->pb = printbuf_new();
        if (!value->pb) return nullptr;
    } else {
        printbuf_reset(value->pb);
    }
    // A failed writer may leave partial text in the buffer; null is returned instead, and the
    // reset above clears it on the next call.
    if (value->o_to_json_string(value, value->pb, 0) < 0) return nullptr;
    return value->pb->buf;
}

int json_append_int(printbuf* pb, int32_t value)
{
    // The longest text, "-2147483648", takes 11 bytes. to_chars writes no NUL, so the length comes
    // from its end pointer.
    char text[16];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return printbuf_memappend(pb, text, end - text);
}

int json_append_double(printbuf* pb, double d)
{
    // JSON has no literal for NaN or the infinities, so they are written as quoted strings.
    if (std::isnan(d)) return Append(pb, "\"nan\"");
    if (std::isinf(d)) return Append(pb, d < 0 ? "\"-infinity\"" : "\"infinity\"");
    char text[64];
    char* end = RealDigits32_Write(d, text);
    // A short scan: the point, when there is one, comes within the first 17 characters.
    if (std::find(text, end, '.') == end) {
        *end++ = '.';
        *end++ = '0';
    }
    return printbuf_memappend(pb, text, end - text);
}

// Copies unescaped stretches whole: run marks the first byte not yet appended and p the byte under
// inspection. For a, line feed, b it appends "a", then the two characters \n, and the final append
// brings "b". Returns 0 rather than a byte count; after -1, part of the text may already be in the
// buffer.
int json_escape_str(printbuf* pb, const char* text)
{
    const char* run = text;
    const char* p = text;
    for (; *p; ++p) {
        // Most bytes stand as they are: pass over them without the switch.
        while (!NeedsEscape(static_cast<unsigned char>(*p))) ++p;
        // The inner loop can stop on the terminator, and the outer increment would then step past
        // the end.
        if (!*p) break;
        const auto c = static_cast<unsigned char>(*p);
        const char* escape = nullptr;
        char hex[7];
        switch (c) {
        case '\b':
            escape = "\\b";
            break;
        case '\n':
            escape = "\\n";
            break;
        case '\r':
            escape = "\\r";
            break;
        case '\t':
            escape = "\\t";
            break;
        case '"':
            escape = "\\\"";
            break;
        case '\\':
            escape = "\\\\";
            break;
        case '/':
            escape = "\\/";
            break;
        default:
            if (c < 0x20) {
                static const char kDigits[] = "0123456789abcdef";
                std::memcpy(hex, "\\u00", 4);
                hex[4] = kDigits[c >> 4];
                hex[5] = kDigits[c & 15];
                hex[6] = 0;
                escape = hex;
            }
            break;
        }
        if (!escape) continue;
        if (printbuf_memappend(pb, run, p - run) < 0 || Append(pb, escape) < 0) return -1;
        // The escaped byte itself is left out of the next run, since its escape has replaced it.
        run = p + 1;
    }
    return printbuf_memappend(pb, run, p - run) < 0 ? -1 : 0;
}
