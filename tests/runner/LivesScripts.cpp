// The recorder's "No More Lives" and "No More Health" events: each counts its runs.

#include "LivesScripts.h"

#include "script/Kit.h"

int g_noMoreLivesRuns = 0;
int g_noMoreHealthRuns = 0;

TWL_OBJECT_EVENT(obj_recorder, NoMoreLives, 0)
{
    ++g_noMoreLivesRuns;
}

TWL_OBJECT_EVENT(obj_recorder, NoMoreHealth, 0)
{
    ++g_noMoreHealthRuns;
}
