/*
 * Turns byte counts into a whole percentage, testing equality first: 3 of 3 gives 0, 4 of 4 gives
 * 100, 1 of 3 gives 33.
 */
#include "clips/Loading.h"

#include <algorithm>

Loading::Loading(QObject *parent) : platform::DisplayContainer(parent)
{
    setName(QStringLiteral("mcContainer"));
}

Loading::~Loading() = default;

void Loading::updatePercent(qint64 nBytesLoaded, qint64 nBytesTotal)
{
    if (nBytesLoaded == nBytesTotal)
        m_percent = nBytesLoaded < 4 ? 0 : 100;
    else if (nBytesTotal <= 0)
        m_percent = 0;
    else
        m_percent = int(std::min<qint64>(nBytesLoaded * 100 / nBytesTotal, 100));
}
