/*
 * Owns the one shared set of camera hooks, handed out by reference.
 */
#include "runner/world/Cameras.h"

namespace {

CameraServices s_cameras;

} // namespace

CameraServices& World_Cameras()
{
    return s_cameras;
}
