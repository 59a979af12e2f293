/*
 * Tracks the newest canvas in one static pointer; destroying an older canvas leaves it alone.
 */
#include "ui/IAppCanvas.h"

namespace {
IAppCanvas *s_current = nullptr;
}

IAppCanvas *IAppCanvas::current()
{
    return s_current;
}

IAppCanvas::IAppCanvas()
{
    s_current = this;
}

IAppCanvas::~IAppCanvas()
{
    if (s_current == this)
        s_current = nullptr;
}
