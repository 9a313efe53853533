#pragma once
// zip_unzip, the built-in over the unzip back end.

void RegisterZipFunctions();
