#pragma once
// The JSON built-ins: json_encode and json_decode over data-structure maps, json_stringify and
// json_parse over plain values.

// Registers json_encode, json_decode, json_stringify and json_parse, in that order. The file
// built-ins' registration calls it in its place among theirs, which fixes their function ids.
void RegisterJsonFunctions();
