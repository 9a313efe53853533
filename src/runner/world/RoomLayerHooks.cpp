/*
 * Keeps one layer hook table, built on first call and shared.
 */
#include "runner/world/RoomLayerHooks.h"

RoomLayerServices& Room_LayerServices()
{
    static RoomLayerServices services;
    return services;
}
