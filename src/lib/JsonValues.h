#pragma once
// The conversions between runner values and JSON values: the value writer behind
// json_stringify and json_encode (struct members, arrays, data structures marked inside maps
// and lists), and the readers that build data structures (json_decode, the secure map files)
// or plain values (json_parse, the graphics effect definitions).
//
// The writer never follows a container into itself (a repeat is written as null) and stops at
// JSON_MAX_DEPTH levels (deeper values are written as null), so what it writes can always be
// read back. Nested maps and lists are numbered before the structure that holds them.
//
// 64-bit integers that a JSON number cannot carry travel as the string "@i64@<hex>$i64$".

#include <cstddef>
#include <cstdint>

struct RValue;
struct json_object;
class CDS_Map;
class PTObjectBase;

// The JSON value of a runner value (one reference), or null for none (written as null).
// Holds "DsMutex" while it runs.
json_object* DsValueToJson(const RValue* value);
// A JSON object of the map's entries in the map's order; keys that are not strings are turned
// into their text.
json_object* DsMapToJson(CDS_Map* map);
// A JSON object of the struct's set members that are not methods, in member-map order.
json_object* StructToJsonObject(PTObjectBase* object);

// When the index names a map, frees the text the holder held and stores a new copy (from the
// memory manager) of the map's JSON text; otherwise leaves the holder alone.
void DsMapToJsonText(int32_t mapIndex, char** text);
// The index of a new map built from the text's top-level object, or -1 when the text does not
// parse as one.
int32_t JsonTextToDsMap(const char* text);
// The index of a new map holding the object's members: nested objects and arrays become maps
// and lists stored marked; null becomes the null pointer. -1 after a raise.
int32_t JsonObjectToDsMap(json_object* object);
// The index of a new list of the array's elements (of the member under key when key is given);
// a null element becomes undefined. -1 after a raise.
int32_t JsonArrayToDsList(json_object* value, const char* key);

// Sets a fresh result: null gives the null pointer, booleans and numbers reals, strings
// strings (or an int64 in its text form), objects new structs of class "___struct___", arrays
// new arrays.
void JsonToValue(RValue* result, json_object* value);

// json_parse's conversion, straight from the text without the library's tree: sets a fresh
// result to what json_tokener_parse and JsonToValue make of the text. False (the result left
// as it was; the parser's message on standard output) when the text does not parse, or is
// JSON null.
bool JsonValues_Parse(const char* text, RValue* result);
// json_stringify's text of a value, straight into a string without the library's tree: what
// json_object_to_json_string makes of DsValueToJson's tree. Holds "DsMutex" while it runs.
void JsonValues_Stringify(const RValue* value, RValue* result);
// The same for scalars only; containers give the null pointer.
void JsonScalarToValue(json_object* value, RValue* result);

// True, with the value, for a string in the 64-bit integer text form; length is that of the text
// up to its first zero byte.
bool Json_ReadInt64Text(const char* text, size_t length, int64_t* value);
