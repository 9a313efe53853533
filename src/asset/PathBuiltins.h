#pragma once
// The path built-ins (path_exists .. path_delete), on the path table.

void RegisterPathFunctions();
