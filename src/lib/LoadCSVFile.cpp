#include "lib/LoadCSVFile.h"

#include <fstream>
#include <iterator>

bool LoadCSV_ReadFile(const char* name, std::string* bytes)
{
    if (!name || !*name) return false;
    std::ifstream file(name, std::ios::binary);
    if (!file) return false;
    bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}
