/*
 * Holds the program's one hook table, created on the first call.
 */
#include "runner/world/PhysicsHooks.h"

PhysicsServices& Physics_Services()
{
    static PhysicsServices services;
    return services;
}
