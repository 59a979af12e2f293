#pragma once

#include "app/panels/fullViewPanel/SourceMap.h"

#include <QHash>
#include <QString>

#include <optional>

// Writes the positions of the page's scripts as a developer opens them:
// the path relative to the content folder with line and column
// ("js/app.js:6:13"), or, where the script has a source map (named by its
// sourceMappingURL comment, inline or as a file, else the .map file beside
// it), the original source's ("src/app.ts:10:5"). Addresses outside the
// content folder keep their own form. Maps are read once each, until
// forget(). The page names the scripts (its stacks are its own) and the
// scripts name their maps, so only regular files inside the content folder,
// of a bounded size, are ever read.
class ScriptLocator {
public:
    explicit ScriptLocator(QString contentFolder);

    // The place of a position in the script at `url`; without a line, only
    // the path, without a column, the path and the line.
    QString place(const QString &url, int line = 0, int column = 0);
    // A stack text (as the engine writes Error.stack) with each frame's
    // position written as place() writes it.
    QString stack(const QString &stackText);
    // The place of the first frame of a stack line or text; empty when
    // it has none.
    QString firstPlace(const QString &stackText);
    // The path of a local address relative to the content folder (the
    // address itself when it is outside).
    QString relative(const QString &url) const;

    // Drops the maps read, since the files may have changed.
    void forget() { m_maps.clear(); }

private:
    static constexpr qint64 MAX_READ_BYTES = 32 * 1024 * 1024;

    const std::optional<SourceMap> &mapOf(const QString &scriptPath);
    // The bytes of a regular file inside the content folder (its links
    // resolved), at most MAX_READ_BYTES of them; none for anything else.
    std::optional<QByteArray> readInside(const QString &path) const;

    QString m_folder;
    QString m_realFolder; // the folder with its links resolved
    QHash<QString, std::optional<SourceMap>> m_maps;
};
