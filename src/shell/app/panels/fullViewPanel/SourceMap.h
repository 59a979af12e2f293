#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// A source map (version 3) of one generated script: where each position of
// the script came from. Lines and columns are counted from 1.
class SourceMap {
public:
    struct Position {
        // The original source's local path, absolute when the map's folder is.
        QString path;
        int line = 0;
        int column = 0;
    };

    // Reads a map's JSON text; sources are resolved against `mapFolder`
    // and the map's sourceRoot. Nothing for a text that is no such map.
    static std::optional<SourceMap> parse(const QByteArray &json, const QString &mapFolder);

    // The original of a generated position: that of the last mapped
    // segment at or before it on its line; nothing when none is.
    std::optional<Position> original(int line, int column) const;

private:
    struct Segment {
        int column;
        int source;
        int line;
        int sourceColumn;
    };

    QStringList m_sources;
    QVector<QVector<Segment>> m_lines;
};
