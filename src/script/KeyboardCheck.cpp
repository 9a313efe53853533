/*
 * Keeps the keyboard hook table private, reached through its accessor alone.
 */
#include "script/KeyboardCheck.h"

namespace {

KeyboardCheckHooks s_hooks;

} // namespace

KeyboardCheckHooks& KeyboardCheck_Hooks()
{
    return s_hooks;
}
