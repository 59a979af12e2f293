#pragma once

#include <QString>
#include <QStringList>

// What a change of a file of the working content folder asks for, by its
// path relative to the folder: nothing for dot-files and dot-folders,
// node_modules and editors' temporaries; a style swap for a stylesheet;
// a reload for anything else.
class ChangeClassifier {
public:
    enum class Kind { Ignored, Style, Reload };

    static Kind classify(const QString &relativePath);
    // Whether a path and what lies below it are of no concern.
    static bool ignored(const QString &relativePath) { return classify(relativePath) == Kind::Ignored; }
};
