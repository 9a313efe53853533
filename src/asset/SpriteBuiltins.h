#pragma once
// The sprite built-ins: queries and settings of the sprite table's sprites, and sprites made,
// copied and deleted by scripts; thin layers over what the sprite folder owns.

// The speed rows exist only for data files of the current runtime.
void RegisterSpriteFunctions(bool currentRuntime);
