#pragma once
// The guide page of a built-in's subsystem, by the prefix of its name: the page that shows the
// built-ins of that family in use (paths relative to docs/), docs/making-games.md for the rest.

// The page of a built-in function or variable.
const char* BuiltinPage_ForFunction(const char* name);
const char* BuiltinPage_ForVariable(const char* name);
// A page's title, as the guide's index names it.
const char* BuiltinPage_Title(const char* page);
