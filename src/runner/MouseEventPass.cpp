/*
 * Runs a mouse event by passing its subtype to the event pass.
 */
#include "runner/MouseEventPass.h"

#include "runner/EventPass.h"

void PerformMouseEvent(int32_t subtype)
{
    EventPass_Perform(EVENT_MOUSE, subtype);
}
