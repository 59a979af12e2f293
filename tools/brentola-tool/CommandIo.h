#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The standard streams of one run of the tool.
class CommandIo {
public:
    CommandIo();

    // All of standard input, as bytes.
    QByteArray readInput();
    void out(const QByteArray &bytes);
    void out(const QString &text) { out(text.toUtf8()); }
    // One line on standard error.
    void errorLine(const QString &text);

private:
    QFile m_in, m_out, m_err;
};
