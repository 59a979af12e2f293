#pragma once

#include <QByteArray>
#include <QString>

// The partial file of a cut download and, beside it as "<file>.json", the
// server's validators of the whole body (ETag, Last-Modified, Length), so
// that a later attempt, in this run or the next, can ask for the rest only.
class RfPartialFile {
public:
    explicit RfPartialFile(QString path);

    const QString &path() const { return m_path; }
    QString validatorsPath() const { return m_path + QStringLiteral(".json"); }

    // Bytes the partial file holds; 0 when it is missing.
    qint64 size() const;
    // Whether a request may ask for the rest: validators are stored and the
    // file holds some, but not all, of Length.
    bool resumable() const;
    // The If-Range value: the ETag, else the Last-Modified date.
    QByteArray ifRange() const;
    qint64 length() const { return m_length; }

    // Stores the validators of an answer for the whole body of `length`
    // bytes; without an ETag and a Last-Modified date, or without a length,
    // the answer cannot be resumed and the stored validators go instead.
    void save(const QByteArray &etag, const QByteArray &lastModified, qint64 length);
    // Removes the validators; the file then no longer counts as resumable.
    void forgetValidators();
    // Removes the file and its validators.
    void discard();
    // Removes the partial files beside this one that end as it does (with
    // their validators): cut downloads of addresses no longer wanted.
    void discardOthers() const;

private:
    void load();

    QString m_path;
    QByteArray m_etag;
    QByteArray m_lastModified;
    qint64 m_length = -1;
};
