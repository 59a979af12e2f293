#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace platform {

// The application's settings, read once at construction from settings files
// in order (the package's defaults, the system's file, the user's file), each
// key of a later file overriding an earlier one, and then from the options,
// which override every file. Nothing secret is compiled into the program.
class Settings {
public:
    // Service base address, an address ending in "/".
    static inline const QString BASE_URL = QStringLiteral("base-url");
    // Text-recognition base address, an address ending in "/".
    static inline const QString OCR_URL = QStringLiteral("ocr-url");
    // Push sender project number (decimal digits).
    static inline const QString PUSH_SENDER = QStringLiteral("push-sender");
    // Analytics tracking id ("UA-" digits "-" digits); none turns analytics off.
    static inline const QString ANALYTICS_TRACKING_ID = QStringLiteral("analytics-tracking-id");
    // Collection address of the analytics hits; none turns analytics off.
    static inline const QString ANALYTICS_URL = QStringLiteral("analytics-url");
    // Largest total size in MiB a content archive may unpack to.
    static inline const QString CONTENT_UNPACK_LIMIT_MIB = QStringLiteral("content-unpack-limit-mib");
    static constexpr qint64 DEFAULT_CONTENT_UNPACK_LIMIT_MIB = 512;
    // How long, in ms from its load start, the first page of a content
    // update may take to send its start message before the update is
    // rolled back.
    static inline const QString CONTENT_START_LIMIT_MS = QStringLiteral("content-start-limit-ms");
    static constexpr int DEFAULT_CONTENT_START_LIMIT_MS = 20000;
    // The public key content archives are signed with: base64 of a raw
    // 32-byte Ed25519 key; empty (the default) turns signing off.
    static inline const QString UPDATE_PUBLIC_KEY = QStringLiteral("update-public-key");
    // Whether a content update may come as the difference to the content in
    // place ("true", the default, or "false").
    static inline const QString DELTA_UPDATES = QStringLiteral("delta-updates");

    // Where a value came from when no file gave it.
    static inline const QString FROM_COMMAND_LINE = QStringLiteral("the command line");
    static inline const QString FROM_DEFAULT = QStringLiteral("the default");

    // A key the program knows, with what it means (the text of --help and
    // of the commented system file).
    struct Key {
        QString name;
        QString meaning;
    };
    static const QList<Key> &keys();

    // The system's settings file of an installation.
    static inline const QString SYSTEM_FILE = QStringLiteral("/etc/brentola/settings.ini");
    // The system's settings file: settings.ini in $BRENTOLA_SYSCONFDIR when
    // that is set, else SYSTEM_FILE.
    static QString systemFile();
    // The user's settings file: brentola/settings.ini in the XDG config home.
    static QString userFile();

    // `files`: read in order, a missing one skipped; `overrides`: the
    // options' values.
    Settings(const QStringList &files, const QMap<QString, QString> &overrides = {});

    // The override, else the last file's value, else null. The two base
    // addresses always end in "/" when given.
    QString value(const QString &key) const;
    // The file `key`'s value came from, FROM_COMMAND_LINE, or FROM_DEFAULT.
    QString source(const QString &key) const;
    // The files read, in order (those that exist).
    const QStringList &filesRead() const { return m_filesRead; }
    // Keys of the files that the program does not know, as "KEY in FILE".
    const QStringList &unknownKeys() const { return m_unknown; }

    // The unpack limit of content archives in bytes.
    qint64 contentUnpackLimit() const;
    // The start limit of an updated page in ms.
    int contentStartLimit() const;
    // The base64 Ed25519 public key of signed archives, or the empty text.
    QString updatePublicKey() const;
    bool deltaUpdates() const;

    // What is wrong with the values, one line each naming the key, the value
    // and what it must be; empty when all are good. The service and
    // text-recognition addresses must be http or https addresses with a
    // host, and so must the analytics address when one is set; numbers lie
    // in their ranges; the push sender and the tracking id have their forms;
    // the update key is well formed. Every line of a file read is
    // "key = value", outside any section, or a comment.
    QStringList problems() const;
    static bool isServiceAddress(const QString &address);

private:
    QMap<QString, QString> m_values;
    QMap<QString, QString> m_sources;
    QStringList m_filesRead;
    QStringList m_unknown;
    // Lines of the files that are not read, naming the file and the line.
    QStringList m_fileProblems;
    // As given, before the base addresses got their "/": what errors quote.
    QMap<QString, QString> m_given;
};

} // namespace platform
