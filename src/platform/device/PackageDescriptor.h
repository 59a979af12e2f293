#pragma once

#include <QString>

namespace platform {

// The application's package descriptor: an XML file in the application
// folder. Every element is looked up in the namespace of the element that
// holds it, so the descriptor's own namespace decides. Each getter reads the
// file again; nothing is kept in memory.
//
// Getters give a null text when the descriptor cannot be read (missing or not
// well-formed) and an empty text when the element is missing.
class PackageDescriptor {
public:
    explicit PackageDescriptor(QString filePath);

    const QString &filePath() const { return m_filePath; }
    // Why the descriptor cannot be read ("it cannot be opened: ...", "it is
    // not well-formed XML: ..."), or the empty text.
    QString problem() const;

    QString versionNumber() const;
    QString id() const;
    // The application's name, as people see it.
    QString name() const;
    // initialWindow/aspectRatio: "portrait", "landscape", or whatever it says.
    QString aspectRatio() const;
    // initialWindow/requestedDisplayResolution ("high" asks for full density).
    QString requestedDisplayResolution() const;

private:
    QString text(const QString &parent, const QString &name) const;

    QString m_filePath;
};

} // namespace platform
