/*
 * Holds the one hook table the inline draw entries call through.
 */
#include "script/SpriteDirect.h"

namespace {

SpriteDirectHooks s_hooks;

} // namespace

SpriteDirectHooks& SpriteDirect_Hooks()
{
    return s_hooks;
}
