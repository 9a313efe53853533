// The library's JSON text writer: a struct or array written compact or indented, with the members
// of every struct in byte order when asked, into one growing buffer through the writer's three
// shared methods. Reals are formatted in a buffer of their own (the runner's formatting area ends
// at 255 characters, which ten decimals of a real from about 1e243 overflow), and the non-finite
// ones are written as the runner's json_stringify writes them, quoted, so json_parse reads the
// text back. The containers being written are kept on the writer, so a value that holds itself
// is reported instead of being written until the stack runs out.

#include "inputlib/InputInternal.h"
#include "inputlib/databases/InputDatabasesInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

TWL_FUNCTION(array_sort);

constexpr int32_t kBufferGrow = 1;
constexpr int32_t kBufferText = 13;
constexpr int32_t kBufferString = 11;
constexpr int32_t kSeekStart = 0;
constexpr int32_t kSeekRelative = 1;

inline const Value& kNotStructOrArray = "Value not struct or array. Returning empty string\n "_s;
inline const Value& kContainsItself = "Value contains itself"_s;
inline const Value& kNull = "null"_s;
inline const Value& kTrue = "true"_s;
inline const Value& kFalse = "false"_s;
inline const Value& kFourSpaces = "    "_s;
inline const Value& kOpenStructPretty = "{\n"_s;
inline const Value& kOpenArrayPretty = "[\n"_s;
inline const Value& kEmptyStruct = "{}"_s;
inline const Value& kEmptyArray = "[]"_s;
inline const Value& kOpenStruct = "{"_s;
inline const Value& kOpenArray = "["_s;
inline const Value& kCloseStruct = "}"_s;
inline const Value& kCloseArray = "]"_s;
inline const Value& kNamePretty = "\" : "_s;
inline const Value& kNameCompact = "\":"_s;
inline const Value& kSeparatorPretty = ",\n"_s;
inline const Value& kSeparatorCompact = ","_s;
inline const Value& kLineFeed = "\n"_s;
inline const Value& kDoubleQuote = "\""_s;

struct Escape {
    const Value& from;
    const Value& to;
};
// In this order, so the backslashes of the later replacements are not doubled again.
const Escape kEscapes[] = {
    {"\\"_s, "\\\\"_s}, {"\n"_s, "\\n"_s}, {"\r"_s, "\\r"_s}, {"\t"_s, "\\t"_s}, {"\""_s, "\\\""_s},
};

// is_method, for any member: the runtime's test takes no array (an array is never a method).
bool IsMethod(PTObjectBase* self, PTObjectBase* other, const Value& value)
{
    return !Call(f_is_array, self, other, value) && Call(f_is_method, self, other, value);
}

void Write(PTObjectBase* self, const Value& piece)
{
    BufferWrite_Fast(Get(self, n_buffer).ToInt32(), kBufferText, piece);
}

// Names and texts without a character to escape, nearly all of them, are written as they are: the
// five replacements would each copy the text to change nothing.
Value Escaped(PTObjectBase* self, PTObjectBase* other, Value text)
{
    if (text.ToText().find_first_of("\\\n\r\t\"") == std::string::npos) return text;
    for (const Escape& escape : kEscapes) text = Call(f_string_replace_all, self, other, text, escape.from, escape.to);
    return text;
}

// Ten decimals, trailing zeros and a bare point dropped: 1 gives 1, 2.5e-7 gives 0.00000025.
// Non-finite reals are written as json_stringify writes them.
Value NumberText(double number)
{
    if (number != number) return "\"nan\""_s;
    if (number - number != 0) return number < 0 ? "\"-infinity\""_s : "\"infinity\""_s;
    // Whole numbers, nearly every real of a settings document, need no formatting of decimals to
    // lose again (-0 keeps its sign through the formatter).
    if (number == std::trunc(number) && std::fabs(number) < 1e15 && !(number == 0 && std::signbit(number)))
        return String(std::to_string(static_cast<int64_t>(number)).c_str());
    return DecimalText(number, 10);
}

// The container entered, unless it is being written already: then the report, which ends the
// call (false where a report returns: nothing of the container is written).
bool Enter(PTObjectBase* self, PTObjectBase* other, const Value& container)
{
    const Value open = Get(self, n___open);
    const int32_t count = Call(f_array_length, self, other, open).ToInt32();
    for (int32_t i = 0; i < count; ++i) {
        if (!QuietEqual(open.At(i), container)) continue;
        Call(f_show_error, self, other, kContainsItself, Bool(false));
        return false;
    }
    Call(f_array_push, self, other, open, container);
    return true;
}
void Leave(PTObjectBase* self, PTObjectBase* other)
{
    const Value open = Get(self, n___open);
    Call(f_array_pop, self, other, open);
}

} // namespace

//  1 static parse_struct = function(_struct) {
//  2     var _names = variable_struct_get_names(_struct);
//  3     var _count = array_length(_names);
//  4     var _i;
//  5     if (alphabetise) {
//  6         var _list = ds_list_create();
//  7         _i = 0; repeat(_count) { _list[| _i] = _names[_i]; ++_i; }
//  8         ds_list_sort(_list, true);
//  9         _i = 0; repeat(_count) { _names[@ _i] = _list[| _i]; ++_i; }
// 10         ds_list_destroy(_list);
// 11     }
// 12     var _written = false;
// 13     if (pretty) {
// 14         if (_count <= 0) { buffer_write(buffer, buffer_text, "{}"); return; }
// 15         buffer_write(buffer, buffer_text, "{\n");
// 16         indent += "    ";
// 17         _i = 0;
// 18         repeat(_count) {
// 19             var _name = _names[_i];
// 20             value = variable_struct_get(_struct, _name);
// 21             if (!is_method(value)) {
// 22                 buffer_write(buffer, buffer_text, indent + "\"" + <_name escaped> + "\" : ");
// 23                 write_value();
// 24                 buffer_write(buffer, buffer_text, ",\n");
// 25                 _written = true;
// 26             }
// 27             ++_i;
// 28         }
// 29         indent = string_copy(indent, 1, string_length(indent) - 4);
// 30         if (_written) buffer_seek(buffer, buffer_seek_relative, -2);
// 31         buffer_write(buffer, buffer_text, "\n" + indent + "}");
// 32     } else {
// 33         buffer_write(buffer, buffer_text, "{");
// 34         _i = 0;
// 35         repeat(_count) {
// 36             var _name = _names[_i];
// 37             value = variable_struct_get(_struct, _name);
// 38             if (!is_method(value)) {
// 39                 buffer_write(buffer, buffer_text, "\"" + <_name escaped> + "\":");
// 40                 write_value();
// 41                 buffer_write(buffer, buffer_text, ",");
// 42                 _written = true;
// 43             }
// 44             ++_i;
// 45         }
// 46         if (_written) buffer_seek(buffer, buffer_seek_relative, -1);
// 47         buffer_write(buffer, buffer_text, "}");
// 48     }
// 49 };
// The struct is entered before its names are read and left after its closing brace.
TWL_SCRIPT(__input_snap_to_json_parser_parse_struct)
{
    const Value structure = frame.Arg(0);
    if (!Enter(self, other, structure)) return Undefined();
    frame.Line(2);
    Value names = Call(f_variable_struct_get_names, self, other, structure);
    frame.Line(3);
    const int32_t count = Call(f_array_length, self, other, names).ToInt32();
    frame.Line(5);
    // Fewer than two names are in order already. The runtime's array sort orders texts by their
    // bytes, as the list's sort does, without a list made for every struct.
    if (count > 1 && Get(self, n_alphabetise)) {
        frame.Line(8);
        Call(f_array_sort, self, other, names, Bool(true));
    }
    bool written = false;
    frame.Line(13);
    const bool pretty = bool(Get(self, n_pretty));
    // The indent the container's closing line takes again: the one before the four spaces added.
    const Value outer = Get(self, n_indent);
    frame.Line(pretty ? 14 : 33);
    if (pretty && count <= 0) {
        Write(self, kEmptyStruct);
        Leave(self, other);
        return Undefined();
    }
    if (pretty) {
        frame.Line(15);
        Write(self, kOpenStructPretty);
        frame.Line(16);
        Set(self, n_indent, outer + kFourSpaces);
    } else {
        Write(self, kOpenStruct);
    }
    for (int32_t i = 0; i < count; ++i) {
        frame.Line(pretty ? 19 : 36);
        const Value name = names.At(i);
        frame.Line(pretty ? 20 : 37);
        Set(self, n_value, Call(f_variable_struct_get, self, other, structure, name));
        frame.Line(pretty ? 21 : 38);
        if (IsMethod(self, other, Get(self, n_value))) continue;
        frame.Line(pretty ? 22 : 39);
        const Value escaped = Escaped(self, other, name);
        // The pieces go into the buffer one by one, as the joined text would.
        if (pretty) Write(self, Get(self, n_indent));
        Write(self, kDoubleQuote);
        Write(self, escaped);
        Write(self, pretty ? kNamePretty : kNameCompact);
        frame.Line(pretty ? 23 : 40);
        CallOwn(self, n_write_value);
        frame.Line(pretty ? 24 : 41);
        Write(self, pretty ? kSeparatorPretty : kSeparatorCompact);
        written = true;
    }
    if (pretty) {
        frame.Line(29);
        Set(self, n_indent, outer);
        frame.Line(30);
        if (written) Call(f_buffer_seek, self, other, Get(self, n_buffer), Real(kSeekRelative), Real(-2));
        frame.Line(31);
        Write(self, kLineFeed + Get(self, n_indent) + kCloseStruct);
    } else {
        frame.Line(46);
        if (written) Call(f_buffer_seek, self, other, Get(self, n_buffer), Real(kSeekRelative), Real(-1));
        frame.Line(47);
        Write(self, kCloseStruct);
    }
    Leave(self, other);
    return Undefined();
}

//  1 static parse_array = function(_array) {
//  2     var _count = array_length(_array);
//  3     var _i = 0;
//  4     if (pretty) {
//  5         if (_count <= 0) { buffer_write(buffer, buffer_text, "[]"); return; }
//  6         buffer_write(buffer, buffer_text, "[\n");
//  7         indent += "    ";
//  8         repeat(_count) {
//  9             value = _array[_i];
// 10             buffer_write(buffer, buffer_text, indent);
// 11             write_value();
// 12             buffer_write(buffer, buffer_text, ",\n");
// 13             ++_i;
// 14         }
// 15         indent = string_copy(indent, 1, string_length(indent) - 4);
// 16         buffer_seek(buffer, buffer_seek_relative, -2);
// 17         buffer_write(buffer, buffer_text, "\n" + indent + "]");
// 18     } else {
// 19         buffer_write(buffer, buffer_text, "[");
// 20         repeat(_count) {
// 21             value = _array[_i];
// 22             write_value();
// 23             buffer_write(buffer, buffer_text, ",");
// 24             ++_i;
// 25         }
// 26         if (_count > 0) buffer_seek(buffer, buffer_seek_relative, -1);
// 27         buffer_write(buffer, buffer_text, "]");
// 28     }
// 29 };
TWL_SCRIPT(__input_snap_to_json_parser_parse_array)
{
    const Value array = frame.Arg(0);
    if (!Enter(self, other, array)) return Undefined();
    frame.Line(2);
    const int32_t count = Call(f_array_length, self, other, array).ToInt32();
    frame.Line(4);
    const bool pretty = bool(Get(self, n_pretty));
    const Value outer = Get(self, n_indent);
    if (pretty) {
        frame.Line(5);
        if (count <= 0) {
            Write(self, kEmptyArray);
            Leave(self, other);
            return Undefined();
        }
        frame.Line(6);
        Write(self, kOpenArrayPretty);
        frame.Line(7);
        Set(self, n_indent, outer + kFourSpaces);
    } else {
        frame.Line(19);
        Write(self, kOpenArray);
    }
    for (int32_t i = 0; i < count; ++i) {
        frame.Line(pretty ? 9 : 21);
        Set(self, n_value, array.At(i));
        if (pretty) {
            frame.Line(10);
            Write(self, Get(self, n_indent));
        }
        frame.Line(pretty ? 11 : 22);
        CallOwn(self, n_write_value);
        frame.Line(pretty ? 12 : 23);
        Write(self, pretty ? kSeparatorPretty : kSeparatorCompact);
    }
    if (pretty) {
        frame.Line(15);
        Set(self, n_indent, outer);
        frame.Line(16);
        Call(f_buffer_seek, self, other, Get(self, n_buffer), Real(kSeekRelative), Real(-2));
        frame.Line(17);
        Write(self, kLineFeed + Get(self, n_indent) + kCloseArray);
    } else {
        frame.Line(26);
        if (count > 0) Call(f_buffer_seek, self, other, Get(self, n_buffer), Real(kSeekRelative), Real(-1));
        frame.Line(27);
        Write(self, kCloseArray);
    }
    Leave(self, other);
    return Undefined();
}

//  1 static write_value = function() {
//  2     if (is_struct(value)) parse_struct(value);
//  3     else if (is_array(value)) parse_array(value);
//  4     else if (is_string(value)) buffer_write(buffer, buffer_text, "\"" + <value escaped> + "\"");
//  5     else if (is_undefined(value)) buffer_write(buffer, buffer_text, "null");
//  6     else if (is_bool(value)) buffer_write(buffer, buffer_text, value ? "true" : "false");
//  7     else if (is_real(value)) buffer_write(buffer, buffer_text, <the number text of value>);
//  8     else buffer_write(buffer, buffer_text, string(value));
//  9 };
TWL_SCRIPT(__input_snap_to_json_parser_write_value)
{
    const Value value = Get(self, n_value);
    frame.Line(2);
    if (Call(f_is_struct, self, other, value)) {
        CallOwn(self, n_parse_struct, value);
        return Undefined();
    }
    frame.Line(3);
    if (Call(f_is_array, self, other, value)) {
        CallOwn(self, n_parse_array, value);
        return Undefined();
    }
    // The kinds are apart, so the reals, the most of the leaves, are asked about before the rest.
    if (Call(f_is_real, self, other, value)) {
        frame.Line(7);
        Write(self, NumberText(value.ToReal()));
        return Undefined();
    }
    frame.Line(4);
    if (Call(f_is_string, self, other, value)) {
        Write(self, kDoubleQuote + Escaped(self, other, value) + kDoubleQuote);
        return Undefined();
    }
    frame.Line(5);
    if (Call(f_is_undefined, self, other, value)) {
        Write(self, kNull);
        return Undefined();
    }
    frame.Line(6);
    if (Call(f_is_bool, self, other, value)) {
        Write(self, value ? kTrue : kFalse);
        return Undefined();
    }
    frame.Line(8);
    Write(self, Call(f_string, self, other, value));
    return Undefined();
}

namespace {

const MethodMember kParserMethods[] = {
    {n_parse_struct, twl_Script___input_snap_to_json_parser_parse_struct},
    {n_parse_array, twl_Script___input_snap_to_json_parser_parse_array},
    {n_write_value, twl_Script___input_snap_to_json_parser_write_value},
};

} // namespace

//  1 function __input_snap_to_json_parser(_root, _pretty, _alphabetise) constructor {
//  2     static parse_struct = ...; static parse_array = ...; static write_value = ...;
//  3     root = _root;
//  4     pretty = _pretty;
//  5     alphabetise = _alphabetise;
//  6     result = "";
//  7     buffer = buffer_create(1024, buffer_grow, 1);
//  8     indent = "";
//  9     if (is_struct(root)) parse_struct(root);
// 10     else if (is_array(root)) parse_array(root);
// 11     else show_error("Value not struct or array. Returning empty string\n ", false);
// 12     buffer_seek(buffer, buffer_seek_start, 0);
// 13     result = buffer_read(buffer, buffer_string);
// 14     buffer_delete(buffer);
// 15 }
// The buffer is deleted also when a report ends the construction, which would leave one buffer
// behind per refused call.
TWL_CONSTRUCTOR(__input_snap_to_json_parser)
{
    if (frame.FirstRun()) {
        frame.Line(2);
        SetSharedMethods(frame.Statics(), kParserMethods);
    }
    frame.Line(3);
    Set(self, n_root, frame.Arg(0));
    frame.Line(4);
    Set(self, n_pretty, frame.Arg(1));
    frame.Line(5);
    Set(self, n_alphabetise, frame.Arg(2));
    frame.Line(6);
    Set(self, n_result, ""_s);
    frame.Line(7);
    Set(self, n_buffer, Call(f_buffer_create, self, other, Real(1024), Real(kBufferGrow), Real(1)));
    frame.Line(8);
    Set(self, n_indent, ""_s);
    Set(self, n___open, Array());
    TryFinally(
        [&] {
            const Value root = Get(self, n_root);
            frame.Line(9);
            if (Call(f_is_struct, self, other, root)) {
                CallOwn(self, n_parse_struct, root);
            } else {
                frame.Line(10);
                if (Call(f_is_array, self, other, root)) {
                    CallOwn(self, n_parse_array, root);
                } else {
                    frame.Line(11);
                    Call(f_show_error, self, other, kNotStructOrArray, Bool(false));
                }
            }
            frame.Line(12);
            Call(f_buffer_seek, self, other, Get(self, n_buffer), Real(kSeekStart), Real(0));
            frame.Line(13);
            Set(self, n_result, Call(f_buffer_read, self, other, Get(self, n_buffer), Real(kBufferString)));
        },
        [&] {
            frame.Line(14);
            Call(f_buffer_delete, self, other, Get(self, n_buffer));
        });
    return Undefined();
}

//  1 function __input_snap_to_json(_value, _pretty = false, _alphabetise = false) {
//  2     return (new __input_snap_to_json_parser(_value, _pretty, _alphabetise)).result;
//  3 }
TWL_SCRIPT(__input_snap_to_json)
{
    const Value pretty = frame.Arg(1).IsUndefined() ? Bool(false) : frame.Arg(1);
    const Value alphabetise = frame.Arg(2).IsUndefined() ? Bool(false) : frame.Arg(2);
    frame.Line(2);
    const Value writer = New(twl_Script___input_snap_to_json_parser, self, other, frame.Arg(0), pretty, alphabetise);
    return Get(writer, n_result);
}
