#pragma once
// json_object: the JSON library's reference-counted tree of values, their accessors and the
// serialiser.
//
// Ownership: a value is freed when its count drops to zero (json_object_put). A container owns
// one reference to each member: the add functions take over the reference the caller passes,
// replacing a member puts the old one, freeing a container puts every member. Keys and texts
// are copied. JSON null has two forms that everything treats alike: a missing value (a null
// pointer, what the parser and the lookups give) and a value of type null.
//
// Integers that fit 32 bits are ints; every other number is a double. Doubles are written with
// 32 significant digits and a forced ".0" on whole values; NaN and the infinities are written
// as the strings "nan", "infinity" and "-infinity". Trees deeper than JSON_MAX_DEPTH levels
// are not written (the serialiser gives null rather than run out of stack).

#include <cstdint>

#include "lib/JsonContainers.h"

// Levels of nesting the parser reads and the writers write: the top-level value lies at depth
// 0, so a value may lie at depth JSON_MAX_DEPTH - 1 at most.
constexpr int32_t JSON_MAX_DEPTH = 128;

enum json_type : int32_t {
    json_type_null = 0,
    json_type_boolean = 1,
    json_type_double = 2,
    json_type_int = 3,
    json_type_object = 4,
    json_type_array = 5,
    json_type_string = 6,
};

struct json_object;
using json_object_delete_fn = void (*)(json_object* value);
// Appends the value's text at the given depth; negative on failure.
using json_object_to_json_string_fn = int (*)(json_object* value, printbuf* pb, int32_t depth);

struct json_object {
    json_type o_type;
    json_object_delete_fn o_delete;
    json_object_to_json_string_fn o_to_json_string;
    int32_t ref_count;
    printbuf* pb; // made at the first serialisation, reused by later ones
    union {
        bool c_boolean;
        double c_double;
        int32_t c_int;
        lh_table* c_object;
        array_list* c_array;
        char* c_string;
    } o;
};

// New values with a count of 1, or null when the allocation fails.
json_object* json_object_new_null();
json_object* json_object_new_boolean(bool flag);
json_object* json_object_new_int(int32_t value);
json_object* json_object_new_double(double value);
json_object* json_object_new_string(const char* text);
json_object* json_object_new_array();
json_object* json_object_new_object();

json_object* json_object_get(json_object* value);
void json_object_put(json_object* value);

// json_type_null for a missing value.
json_type json_object_get_type(const json_object* value);
bool json_object_is_type(const json_object* value, json_type type);

bool json_object_get_boolean(const json_object* value);
int32_t json_object_get_int(const json_object* value);
double json_object_get_double(const json_object* value);
// A string's own text; the serialised text of any other value; null for a missing value.
const char* json_object_get_string(json_object* value);

lh_table* json_object_get_object(const json_object* value);
// Replaces any member with an equal key (which moves to the end of the order).
void json_object_object_add(json_object* object, const char* key, json_object* value);
json_object* json_object_object_get(json_object* object, const char* key);

void json_object_array_add(json_object* array, json_object* value);
int32_t json_object_array_length(const json_object* array);
json_object* json_object_array_get_idx(json_object* array, int32_t index);

// The whole tree as text, held in the value's print buffer until the value is freed or
// serialised again; "null" for a missing value; null when a writer fails.
const char* json_object_to_json_string(json_object* value);

// Appends a number as the serialiser writes it (see above); negative on failure.
int json_append_int(printbuf* pb, int32_t value);
int json_append_double(printbuf* pb, double value);

// Appends text to pb with JSON's escapes: \b \n \r \t \" \\ \/, \u00XX for the other bytes
// below 0x20; every other byte unchanged.
int json_escape_str(printbuf* pb, const char* text);
