#pragma once
// The registration of every built-in group with the function table, which the header pass runs
// once it has read the general information.

// Registers every group once per pass of the relaunch loop; later calls do nothing until
// Builtins_Free.
void RegisterAllFunctions();
// Empties the function table (shutdown, and a relaunch that registers again).
void Builtins_Free();
