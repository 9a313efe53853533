#pragma once
// The operating-system type number that scripts, extensions and reports see. The game's scripts
// keep the Windows-like world they were written for, so it is 0 (Windows) here too.

inline int OS_GetType()
{
    return 0;
}
