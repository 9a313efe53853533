#pragma once
// The JSON parser: a character-driven state machine over UTF-8 text.
//
// It is lenient: single-quoted strings, /* */ and // comments, trailing commas, null, true and
// false in any letter case, and text after the first complete value are all accepted. Integers
// that fit 32 bits become ints, every other number a double. Escapes are \" \\ \/ \b \f \n \r
// \t and \u with four hexadecimal digits of either case; a surrogate pair becomes the one
// four-byte UTF-8 sequence of its code point (a lone surrogate keeps its three-byte form).
// Nesting is limited to JSON_MAX_DEPTH levels. Text is never read past its terminator.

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

// Parses the whole zero-terminated text. On success *error is json_tokener_success and the
// tree is returned with one reference (null for the text null). On failure the message
// "json_tokener_parse_ex: error %s at offset %d" goes to standard output, *error holds the code
// and null is returned; nothing stays allocated. *offset (when given) is the byte offset of the
// failure.
json_object* json_tokener_parse(const char* text, json_tokener_error* error = nullptr, int32_t* offset = nullptr);
