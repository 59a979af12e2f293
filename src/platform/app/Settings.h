#pragma once

#include <QMap>
#include <QString>

namespace platform {

// The application's settings: values the package supplies in its
// settings.ini (top-level keys), each of which an option can override.
// Read once at construction; nothing secret is compiled into the program.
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
    static constexpr qint64 DEFAULT_CONTENT_START_LIMIT_MS = 20000;

    Settings(const QString &iniPath, const QMap<QString, QString> &overrides = {});

    // The override, else the file's value, else null. The two base
    // addresses always end in "/" when given.
    QString value(const QString &key) const;
    // The unpack limit of content archives in bytes (the default when the
    // setting is absent).
    qint64 contentUnpackLimit() const;
    // The start limit of an updated page in ms (the default when absent).
    qint64 contentStartLimit() const;

    // What is wrong with the service addresses, or the empty text: the
    // service and text-recognition addresses must be http or https
    // addresses with a host; so must the analytics address when one is set.
    QString addressProblem() const;
    static bool isServiceAddress(const QString &address);

private:
    QMap<QString, QString> m_values;
    // As given, before the base addresses got their "/": what errors quote.
    QMap<QString, QString> m_given;
};

} // namespace platform
