#pragma once
// The JSON parser: a character-driven state machine over UTF-8 text.
//
// It is lenient: single-quoted strings, /* */ and // comments, trailing commas, null, true and
// false in any letter case, and text after the first complete value are all accepted. Integers
// that fit 32 bits become ints, every other number a double. Escapes are \" \\ \/ \b \f \n \r
// \t and \u with four hexadecimal digits of either case; a surrogate pair becomes the one
// four-byte UTF-8 sequence of its code point (a lone surrogate keeps its three-byte form).
// Nesting is limited to JSON_MAX_DEPTH levels. Text is never read past its terminator.

#include <cstddef>
#include <cstdint>

struct json_object;

enum json_tokener_error : int32_t {
    json_tokener_success = 0,
    json_tokener_continue = 1,
    json_tokener_error_depth = 2,
    json_tokener_error_parse_eof = 3,
    json_tokener_error_parse_unexpected = 4,
    json_tokener_error_parse_null = 5,
    json_tokener_error_parse_boolean = 6,
    json_tokener_error_parse_number = 7,
    json_tokener_error_parse_array = 8,
    json_tokener_error_parse_object_key_name = 9,
    json_tokener_error_parse_object_key_sep = 10,
    json_tokener_error_parse_object_value_sep = 11,
    json_tokener_error_parse_string = 12,
    json_tokener_error_parse_comment = 13,
};

// The error's text ("unexpected end of data", ...).
const char* json_tokener_error_desc(json_tokener_error error);

// What the parser makes of the values it reads: the JSON library's tree (json_tokener_parse),
// or anything else, such as runner values made directly (json_parse). A value handle is the
// builder's own; the parser hands each one on once, to an Add or a Close, or drops it on a
// failure.
class JsonBuilder {
public:
    using Value = uintptr_t;
    virtual ~JsonBuilder() = default;

    virtual Value Null() = 0;
    virtual Value Boolean(bool flag) = 0;
    // The number run the parser scanned (see Json_ReadNumber); false in ok when it does not read.
    virtual Value Number(const char* text, size_t length, bool isDouble, bool* ok) = 0;
    // A string's text up to its first zero byte: `length` bytes, which need no terminator.
    virtual Value String(const char* text, size_t length) = 0;
    virtual Value Object() = 0;
    virtual Value Array() = 0;
    // A member replaces any member with an equal key, which moves to the end of the order. The
    // name is given as a string's text is.
    virtual void AddMember(Value object, const char* name, size_t length, Value value) = 0;
    virtual void AddElement(Value array, Value value) = 0;
    // A value the parser has finished with (a container whose last member is in): from now on
    // it can be added, or is the result.
    virtual Value Close(Value value) = 0;
    virtual void Drop(Value value) = 0;
    // Forgets every value made so far, so that the text can be read again from its start; false
    // for a builder that cannot (the parser then never needs it to).
    virtual bool Reset() { return false; }
};

// Parses the whole zero-terminated text into the builder's values. A builder that can Reset is
// first given a quicker reading of plain JSON, which hands it the very same values and gives up
// (the builder reset, the text read again by the state machine) at anything the state machine
// would treat otherwise: comments, single quotes, letters out of case, trailing commas, deep
// nesting, errors. On success *error is
// json_tokener_success and *result the top-level value; on failure the message goes to
// standard output as json_tokener_parse gives it, *error holds the code and everything made so
// far has been dropped. *offset (when given) is the byte offset of the end or the failure.
bool Json_Parse(const char* text, JsonBuilder* builder, JsonBuilder::Value* result, json_tokener_error* error,
                int32_t* offset);

// The state machine's reading alone, for a builder that has tried the plain reading itself
// (JsonPlainReader.h) and been refused: the same results and messages as Json_Parse.
bool Json_ParseLenient(const char* text, JsonBuilder* builder, JsonBuilder::Value* result, json_tokener_error* error,
                       int32_t* offset);

// The number a run of number characters stands for: the longest prefix that reads as a signed
// 64-bit integer (unless isDouble, or it is out of range), else as a double; *isInt says which
// (an integer that fits 32 bits). False when no prefix reads.
bool Json_ReadNumber(const char* text, size_t length, bool isDouble, double* value, bool* isInt32);

// Parses the whole zero-terminated text. On success *error is json_tokener_success and the
// tree is returned with one reference (null for the text null). On failure the message
// "json_tokener_parse_ex: error %s at offset %d" goes to standard output, *error holds the code
// and null is returned; nothing stays allocated. *offset (when given) is the byte offset of the
// failure.
json_object* json_tokener_parse(const char* text, json_tokener_error* error = nullptr, int32_t* offset = nullptr);
