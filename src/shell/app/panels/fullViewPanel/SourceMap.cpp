/*
 * Decodes the JSON of a version 3 source map into one segment table per generated line and looks
 * positions up in them. parse() reads each segment's base-64 numbers with the two helpers, adds
 * the differences up into absolute positions and sorts each line by generated column. original()
 * depends on that order. Stored positions count from 0 and callers count from 1, so original()
 * converts both ways.
 */
#include "app/panels/fullViewPanel/SourceMap.h"

#include <QDir>
#include <algorithm>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The value of a base-64 digit, or -1.
int digitValue(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Reads the base-64 VLQ numbers of one segment; false on a broken one.
bool readSegment(const QByteArray &text, QVector<int> &values)
{
    values.clear();
    qint64 value = 0;
    int shift = 0;
    for (const char c : text) {
        const int digit = digitValue(c);
        // At most seven digits make up a number, which keeps the shifted sum well inside 64 bits.
        if (digit < 0 || shift > 30)
            return false;
        // Each digit carries five bits, lowest group first, and its bit 32 announces another
        // digit. "gB" is 32 then 1: 0 + (1 << 5) = 32, which the sign step below turns into 16.
        value += qint64(digit & 31) << shift;
        if (digit & 32) {
            shift += 5;
            continue;
        }
        // The lowest bit is the sign: "C" (2) gives 1, "D" (3) gives -1.
        values.append(int(value & 1 ? -(value >> 1) : value >> 1));
        value = 0;
        shift = 0;
    }
    // A shift left over means that the text ended in the middle of a number.
    return shift == 0;
}

} // namespace

std::optional<SourceMap> SourceMap::parse(const QByteArray &json, const QString &mapFolder)
{
    // Broken JSON yields an empty object, which the version check then rejects.
    const QJsonObject map = QJsonDocument::fromJson(json).object();
    if (map.value(QStringLiteral("version")).toInt() != 3 || !map.value(QStringLiteral("mappings")).isString())
        return std::nullopt;
    SourceMap result;
    const QDir folder(mapFolder);
    QString root = map.value(QStringLiteral("sourceRoot")).toString();
    if (!root.isEmpty() && !root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    for (const QJsonValue &source : map.value(QStringLiteral("sources")).toArray()) {
        QString path = root + source.toString();
        if (path.startsWith(QLatin1String("file://")))
            path = path.mid(7);
        // An absolute path stays as it is; "../src/app.ts" in a map folder "/a/js" becomes
        // "/a/src/app.ts".
        result.m_sources.append(QDir::cleanPath(folder.filePath(path)));
    }

    // Fields after the first are relative to their previous value, the
    // generated column only within its line.
    int source = 0, line = 0, column = 0;
    QVector<int> values;
    for (const QByteArray &lineText : map.value(QStringLiteral("mappings")).toString().toLatin1().split(';')) {
        QVector<Segment> segments;
        int generated = 0;
        for (const QByteArray &segmentText : lineText.split(',')) {
            if (segmentText.isEmpty())
                continue;
            // The size check makes the indexing below valid. A fifth field is accepted but not
            // used.
            if (!readSegment(segmentText, values) || (values.size() != 1 && values.size() != 4 && values.size() != 5))
                return std::nullopt;
            generated += values[0];
            // A lone column names no source, but it must still advance the generated column for
            // the segments that follow.
            if (values.size() == 1)
                continue;
            source += values[1];
            line += values[2];
            column += values[3];
            segments.append({generated, source, line, column});
        }
        // Differences may be negative, so the order isn't given. Segments of equal column keep
        // their map order, and the lookup takes the last of them.
        std::stable_sort(segments.begin(), segments.end(),
                         [](const Segment &a, const Segment &b) { return a.column < b.column; });
        // Lines without segments are added too, so that the index stays the generated line less
        // one.
        result.m_lines.append(segments);
    }
    return result;
}

std::optional<SourceMap::Position> SourceMap::original(int line, int column) const
{
    if (line < 1 || line > m_lines.size())
        return std::nullopt;
    const QVector<Segment> &segments = m_lines[line - 1];
    const Segment *found = nullptr;
    for (const Segment &s : segments) {
        if (s.column > column - 1)
            break;
        found = &s;
    }
    // parse() stores source indexes unchecked, so their range is tested here.
    if (!found || found->source < 0 || found->source >= m_sources.size())
        return std::nullopt;
    return Position{m_sources[found->source], found->line + 1, found->sourceColumn + 1};
}
