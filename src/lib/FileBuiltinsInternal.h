#pragma once
// What the file, INI and file-system built-ins share.

#include "core/ArgumentGetters.h"
#include "core/RValue.h"

// A text argument; a string without text reads as the empty text.
inline const char* File_TextArgument(const RValue* args, int index)
{
    const char* text = PTGetString(args, index);
    return text != nullptr ? text : "";
}
