/*
 * Keeps one shared hook set, constructed on the first call.
 */
#include "sprite/SpriteBody.h"

SpriteBodyHooks& SpriteBody_Hooks()
{
    static SpriteBodyHooks hooks;
    return hooks;
}
