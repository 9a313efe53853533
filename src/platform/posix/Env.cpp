#include "platform/Env.h"

#include <cstdlib>
#include <cstring>

char* Env_GetVariableUTF8(const char* name)
{
    if (name == nullptr) return nullptr;
    // The environment already holds UTF-8 bytes, so no conversion is needed either way.
    const char* value = std::getenv(name);
    if (value == nullptr) return nullptr;
    return strdup(value);
}
