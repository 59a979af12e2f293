/*
 * Builds an identifier as text, appending random hexadecimal groups and a clock group in a fixed
 * order.
 */
#include "UIDUtil.h"

#include <QDateTime>
#include <QRandomGenerator>

const char UIDUtil::ALPHA_CHAR_CODES[16] = {'0', '1', '2', '3', '4', '5', '6', '7',
                                            '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};

namespace {
void appendRandom(QString &out, int count)
{
    auto *rng = QRandomGenerator::system();
    for (int i = 0; i < count; ++i)
        out.append(QLatin1Char(UIDUtil::ALPHA_CHAR_CODES[rng->bounded(16)]));
}
} // namespace

QString UIDUtil::createUID()
{
    QString uid;
    uid.reserve(36);
    appendRandom(uid, 8);
    for (int i = 0; i < 3; ++i) {
        uid.append(QLatin1Char('-'));
        appendRandom(uid, 4);
    }
    uid.append(QLatin1Char('-'));
    // The mask keeps the low 32 bits, so this part wraps around after about 49.7 days.
    const quint32 clock = quint32(QDateTime::currentMSecsSinceEpoch() & 0xFFFFFFFFu);
    // Zero padding to eight digits keeps the length fixed: 8 + 3 * 5 + 1 + 8 + 4 = 36.
    uid.append(QStringLiteral("%1").arg(clock, 8, 16, QLatin1Char('0')).toUpper());
    appendRandom(uid, 4);
    return uid;
}
