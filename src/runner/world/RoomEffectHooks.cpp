/*
 * Keeps one effect hook table, built on first call and shared.
 */
#include "runner/world/RoomEffectHooks.h"

RoomEffectServices& RoomEffect_Services()
{
    static RoomEffectServices services;
    return services;
}
