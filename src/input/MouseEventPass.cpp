/*
 * Hands a mouse subtype to the general event pass.
 */
#include "input/MouseEventPass.h"

#include "runner/world/EventPass.h"

void PerformMouseEvent(int32_t subtype)
{
    EventPass_Perform(EVENT_MOUSE, subtype);
}
