// typeset, the text library's entry point: the text element for a text and an optional unique id,
// from the element cache while the element there lives and is not flushed, else a new one (which
// registers itself); and the cache names the element and its model are kept under.

#include "typeset/ElementInternal.h"

using namespace twl;
using namespace typeset;

namespace {

// The text with a backslash before each ':', ',' and '\\', appended a run at a time.
void AppendEscaped(std::string& name, std::string_view text)
{
    size_t from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != ':' && c != ',' && c != '\\') continue;
        name.append(text.data() + from, i - from);
        name += '\\';
        from = i;
    }
    name.append(text.data() + from, text.size() - from);
}

// A whole number below 2^53 takes its digits as they stand: m * 10^k with m not a multiple of 10
// reads back first at m's d significant digits, which %g writes in full when k is 0 and as
// m[0].m[1..]e+(exponent) otherwise. The search below calls the C library twice a precision; the
// element's settings are whole numbers almost always and a new text's model name holds twenty.
bool AppendWholeNumber(std::string& name, double number)
{
    constexpr double kExact = 9007199254740992.0; // 2^53
    if (!(number > -kExact && number < kExact) || number != double(int64_t(number))) return false;
    int64_t whole = int64_t(number);
    if (whole < 0) {
        name += '-';
        whole = -whole;
    }
    const std::string digits = std::to_string(whole);
    const size_t length = digits.size();
    size_t significant = length;
    while (significant > 1 && digits[significant - 1] == '0') --significant;
    if (significant == length) {
        name += digits;
        return true;
    }
    name += digits[0];
    if (significant > 1) {
        name += '.';
        name.append(digits, 1, significant - 1);
    }
    const size_t exponent = length - 1;
    name += "e+";
    if (exponent < 10) name += '0';
    name += std::to_string(exponent);
    return true;
}

// A number in the fewest significant digits that read back as the same number (NaN and the
// infinities as the C library writes them); -0 as 0, so the two zeros the runtime takes as equal
// share a name.
void AppendNumber(std::string& name, double number)
{
    if (number == 0) number = 0;
    if (AppendWholeNumber(name, number)) return;
    char digits[40];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(digits, sizeof digits, "%.*g", precision, number);
        if (std::strtod(digits, nullptr) == number) break;
    }
    name += digits;
}

void AppendPart(std::string& name, const Value& value)
{
    // A string, the usual part, is escaped from its own text: its kind's name is not compared and
    // its text not copied first.
    if (value.Raw()->Kind() == VALUE_STRING) return AppendEscaped(name, value.Raw()->AsString());
    const char* kind = value.KindName();
    if (std::strcmp(kind, "string") == 0)
        AppendEscaped(name, value.ToText());
    else if (std::strcmp(kind, "bool") == 0)
        name += value ? '1' : '0';
    else if (std::strcmp(kind, "number") == 0)
        AppendNumber(name, value.ToReal());
    else if (std::strcmp(kind, "int32") == 0 || std::strcmp(kind, "int64") == 0)
        name += std::to_string(value.ToInt64());
    else
        AppendEscaped(name, value.ToText());
}

// is_struct's test, made in place on every typeset call.
bool IsStruct(const Value& value)
{
    const RValue* raw = value.Raw();
    return raw->Kind() == VALUE_OBJECT && raw->AsObject() && raw->AsObject()->m_kind != OBJECT_KIND_INSTANCE;
}

// The cache names of texts drawn without a unique id, by the text's string: a table of (text, name)
// pairs in one array, two ways to a set, the set by the string's address, a new pair taking the
// first way while it is empty or holds a text no one but the table still holds, and the second
// after (a text made anew each frame, as a counter drawn from its number is, passes through the
// second way or the first once its text is dropped, and a text that stays keeps the first; two
// writes a miss, since a text made anew misses on every draw). The name depends on the
// text alone and the table holds the text, so its string cannot be freed and its address taken by
// another while the pair stands. A hit builds no name, and the kept name's string keeps the id
// its first lookup found, so the lookup in the cache hashes no text either: a cached draw's name
// costs a table read. Nothing needs invalidating, since the lookup under the name and the reuse
// tests are made on every call.
constexpr int32_t kNameMemoSets = 512;
constexpr int32_t kNameMemoWays = 2;
constexpr int32_t kNameMemoLength = kNameMemoSets * kNameMemoWays * 2;

int32_t NameMemoSet(const RefString* text)
{
    const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(text));
    return int32_t((address * 0x9E3779B97F4A7C15ull) >> 55) * kNameMemoWays * 2; // 2^9 sets
}

bool HoldsText(const Value& kept, const RefString* text)
{
    return kept.Raw()->Kind() == VALUE_STRING && kept.Raw()->AsRefString() == text;
}

// Whether the table's way at `at` may take a new pair without losing one a draw still asks for:
// it is empty, or its text's one count is the table's own (read in place, as a copy would count).
bool TakesNewPair(const Value& memo, int32_t at)
{
    const RValue* held = memo.Raw();
    const RefDynamicArrayOfRValue* array = held->Kind() == VALUE_ARRAY ? held->AsArray() : nullptr;
    if (!array || at >= array->m_length) return true;
    const RValue& kept = array->m_items[at];
    return kept.Kind() != VALUE_STRING || !kept.AsRefString() || kept.AsRefString()->m_refCount == 1;
}

// The cache name of a string text with no unique id, from the table or made and entered.
Value MemoisedDefaultCacheName(PTObjectBase* self, PTObjectBase* other, const Value& memo, const Value& text)
{
    const RefString* holder = text.Raw()->AsRefString();
    if (!holder) return ElementCacheName(self, other, text, Undefined());
    const int32_t set = NameMemoSet(holder);
    if (HoldsText(memo.At(set), holder)) return memo.At(set + 1);
    if (HoldsText(memo.At(set + 2), holder)) return memo.At(set + 3);
    const Value name = ElementCacheName(self, other, text, Undefined());
    // array_set writes the static's own array: a write through this copy of it would be a
    // copy-on-write for the instance running now.
    const int32_t way = TakesNewPair(memo, set) ? set : set + 2;
    Call(f_array_set, self, other, memo, Real(way), text);
    Call(f_array_set, self, other, memo, Real(way + 1), name);
    return name;
}

} // namespace

void typeset::AppendCacheNamePart(std::string& name, const Value& value)
{
    AppendPart(name, value);
}

Value typeset::ElementCacheName(PTObjectBase*, PTObjectBase*, const Value& text, const Value& uniqueId)
{
    std::string name;
    AppendPart(name, text);
    name += ':';
    if (uniqueId == Undefined())
        name += "default";
    else
        AppendPart(name, uniqueId);
    return String(name.c_str());
}

Value typeset::LiveCachedElement(PTObjectBase* self, PTObjectBase* other, const Value& entry)
{
    if (entry == Undefined() || !Call(f_weak_ref_alive, self, other, entry)) return Undefined();
    // The reference's ref is an accessor, read through the runtime's general path: once.
    Value element = Get(entry, n_ref);
    return Get(element, n___flushed) ? Undefined() : element;
}

bool typeset::ElementEntryLive(PTObjectBase* self, PTObjectBase* other, const Value& entry)
{
    return !LiveCachedElement(self, other, entry).IsUndefined();
}

//  1 function typeset(_string, _unique_id = undefined) {
//  2     static _ecache_dict = __typeset_get_cache_state().__ecache_dict;
//  3     if (is_struct(_string) && (instanceof(_string) == "__typeset_class_element")) {
//  4         __typeset_error("typeset() should not be used to access/draw text elements\nPlease instead call the .draw() method on a text element e.g. typeset(\"text\").draw(x, y);");
//  5     }
//  6     var _cache_name = string(_string) + ((_unique_id == undefined)? ":default" : (":" + string(_unique_id)));
//  7     var _weak = _ecache_dict[$ _cache_name];
//  8     if ((_weak != undefined) && weak_ref_alive(_weak) && !_weak.ref.__flushed) return _weak.ref;
//  9     return new __typeset_class_element(string(_string), _unique_id);
// 10 }
//
// Line 6 builds the name from escaped parts (ElementCacheName): joined as they stand, the text
// "a:b" and the text "a" with the id "b:default" would share one element. A text that already is a
// string is its own string(): the copy string() makes would cost every cached draw an allocation.
// A string without a unique id takes its name from the memo of names (a static of its own).
TWL_SCRIPT(typeset)
{
    const Value text = frame.Arg(0);
    const Value uniqueId = frame.Arg(1);
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(statics, n__ecache_dict, Get(Call(twl_Script___typeset_get_cache_state, self, other), n___ecache_dict));
        Set(statics, n__cache_name_memo, Call(f_array_create, self, other, Real(kNameMemoLength), Real(0)));
    }
    frame.Line(3);
    if (IsStruct(text) && Call(f_instanceof, self, other, text) == kElementClassName) {
        frame.Line(4);
        ReportError(self, other, kTypesetOfElement);
        return Undefined();
    }
    frame.Line(6);
    const bool isString = text.Raw()->Kind() == VALUE_STRING;
    const Value string = isString ? text : Call(f_string, self, other, text);
    const Value cacheName = isString && uniqueId.IsUndefined()
                                ? MemoisedDefaultCacheName(self, other, Get(statics, n__cache_name_memo), text)
                                : ElementCacheName(self, other, string, uniqueId);
    frame.Line(7);
    const Value weak = GetByName(Get(statics, n__ecache_dict), cacheName);
    frame.Line(8);
    if (Value element = LiveCachedElement(self, other, weak); !element.IsUndefined()) return element;
    frame.Line(9);
    return New(twl_Script___typeset_class_element, self, other, string, uniqueId);
}

// 1 typeset (the function above, as a global method value)
TWL_GLOBAL_SCRIPT(typeset)
{
    frame.Line(1);
    BindGlobals(self, {{n_typeset, twl_Script_typeset}});
    return Undefined();
}
