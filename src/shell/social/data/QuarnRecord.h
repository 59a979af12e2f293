#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMetaObject>
#include <QString>

// A record of the system: a gadget whose readable Q_PROPERTYs are its JSON
// form. Each record class declares its properties once (Q_PROPERTY or the
// QUARN_TEXT_PROPERTY macro) and returns its meta-object; toJsonObject()
// writes every readable property, bases first, with the value that reading it
// gives at that moment.
class QuarnRecord {
public:
    virtual ~QuarnRecord() = default;

    // Null texts are written as null, other values as they read; a real that
    // is not a number is kept and written as null by the JSON text form.
    QJsonObject toJsonObject() const;
    // The indented JSON text form.
    QString toJson() const;

protected:
    virtual const QMetaObject &recordMetaObject() const = 0;

    // Members of a JSON-shaped source, converted to a property's type.
    // A text: absent or null gives null; strings as they are; other values
    // their JSON text.
    static QString textOf(const QJsonValue &v);
    // A real: absent gives not-a-number; otherwise the value's numeric reading
    // (null, "" and false 0; true 1; a text that is no number not-a-number).
    static double realOf(const QJsonValue &v);
    // A 32-bit integer: the real cut toward zero; absent or not numeric 0.
    static qint32 intOf(const QJsonValue &v);
    // Truthiness: absent, null, false, 0, not-a-number and "" are false.
    static bool boolOf(const QJsonValue &v);
    // An object source; anything else (null, a text, an empty object) gives
    // an empty object, which readers treat as no source.
    static QJsonObject sourceOf(const QJsonValue &obj);
};

// A stored text property "name" with reader name(), writer setname() and the
// default "".
#define QUARN_TEXT_PROPERTY(name)                                  \
    Q_PROPERTY(QString name READ name WRITE set##name)             \
public:                                                            \
    QString name() const { return m_##name; }                      \
    void set##name(const QString &value) { m_##name = value; }     \
                                                                   \
private:                                                           \
    QString m_##name = QStringLiteral("");
