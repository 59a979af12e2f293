/*
 * Keeps the stage and its frame rate in statics; a null stage leaves the rate unchanged.
 */
#include "RootSurface.h"

#include "platform/display/Stage.h"

void RootSurface::init(platform::Stage *stage)
{
    s_stage = stage;
    if (stage)
        s_frameRate = stage->frameRate();
}

platform::Stage *RootSurface::stage()
{
    return s_stage;
}

double RootSurface::frameRate()
{
    return s_frameRate;
}
