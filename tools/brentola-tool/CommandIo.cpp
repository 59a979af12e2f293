/*
 * Opens the process's three standard streams as files, with both outputs unbuffered so that each
 * write is handed on at once, without waiting for a flush.
 */
#include "CommandIo.h"

#include <cstdio>

CommandIo::CommandIo()
{
    m_in.open(stdin, QIODevice::ReadOnly);
    m_out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
    m_err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
}

QByteArray CommandIo::readInput()
{
    return m_in.readAll();
}

void CommandIo::out(const QByteArray &bytes)
{
    m_out.write(bytes);
}

void CommandIo::errorLine(const QString &text)
{
    m_err.write(text.toUtf8() + '\n');
}
