/*
 * Turns untyped values into text in two styles: textForm gives a compact form, while cstring
 * expands maps and records key by key. Both first unwrap JSON types and string lists through
 * plain, then test the type case by case. cstring borrows textForm for its heading line and for
 * lists, and calls itself for the entries. That recursion shares one list of the records being
 * expanded, which is how a record that holds itself is cut short with CIRCULAR.
 */
#include "ValueText.h"

#include "JSON2.h"

#include <QDomDocument>
#include <QDomElement>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaProperty>
#include <QObject>
#include <QTextStream>

#include <utility>

namespace {
bool isNumber(const QVariant &v)
{
    // Bool is not listed, so textForm handles it apart and cstring gives it the arrow form.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString numberText(const QVariant &v)
{
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return JSON2::numberText(v.toDouble());
    return v.toString();
}

// JSON values become the plain values they hold.
QVariant plain(const QVariant &v)
{
    // toVariant also converts nested objects and arrays into maps and lists, so one pass is
    // enough.
    if (v.metaType() == QMetaType::fromType<QJsonValue>())
        return v.value<QJsonValue>().toVariant();
    if (v.metaType() == QMetaType::fromType<QJsonObject>())
        return v.value<QJsonObject>().toVariantMap();
    if (v.metaType() == QMetaType::fromType<QJsonArray>())
        return v.value<QJsonArray>().toVariantList();
    // isList accepts only QVariantList, so a string list has to be converted to be treated as a
    // list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toList();
    return v;
}

bool isList(const QVariant &v)
{
    return v.typeId() == QMetaType::QVariantList;
}

bool isXml(const QVariant &v)
{
    const QMetaType t = v.metaType();
    return t == QMetaType::fromType<QDomNode>() || t == QMetaType::fromType<QDomElement>() ||
           t == QMetaType::fromType<QDomDocument>();
}

QString xmlText(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<QDomDocument>())
        return v.value<QDomDocument>().toString();
    // An element is taken out under its own type and then widened to QDomNode, so one save call
    // serves both kinds.
    QDomNode node =
        v.metaType() == QMetaType::fromType<QDomElement>() ? QDomNode(v.value<QDomElement>()) : v.value<QDomNode>();
    QString out;
    QTextStream stream(&out);
    node.save(stream, 0);
    return out;
}

// A record: a pointer to a QObject (null for a null pointer).
bool isRecord(const QVariant &v)
{
    return v.metaType().flags().testFlag(QMetaType::PointerToQObject);
}

// The readable properties of a record, besides the object's name, then its
// dynamic ones.
QList<std::pair<QString, QVariant>> recordEntries(const QObject *o)
{
    QList<std::pair<QString, QVariant>> out;
    const QMetaObject *meta = o->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (p.isReadable() && qstrcmp(p.name(), "objectName") != 0)
            out.append({QString::fromLatin1(p.name()), p.read(o)});
    }
    for (const QByteArray &name : o->dynamicPropertyNames())
        out.append({QString::fromLatin1(name), o->property(name.constData())});
    return out;
}
} // namespace

QString ValueText::cstring(const QVariant &value)
{
    // Each outermost call starts with an empty list; the nested calls share it by reference.
    QList<const QObject *> within;
    return cstring(value, within);
}

QString ValueText::cstring(const QVariant &raw, QList<const QObject *> &within)
{
    const QVariant value = plain(raw);
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    if (value.metaType() == QMetaType::fromType<Function>())
        return QStringLiteral("function");
    if (isNumber(value))
        return numberText(value);
    // The elements go through textForm and are not expanded: a list of 1 and a map gives
    // "(Array)1,[object Object]".
    if (isList(value))
        return QStringLiteral("(Array)") + textForm(value);
    if (isXml(value))
        return xmlText(value);
    // Whatever is left gets this heading, and only maps and records add lines below it. The
    // boolean true gives just "-->true<--" and a line break.
    QString out = QStringLiteral("-->") + textForm(value) + QStringLiteral("<--\n");
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            out += it.key() + QLatin1Char('=') + cstring(it.value(), within) + QLatin1Char('\n');
    } else if (isRecord(value)) {
        const QObject *o = value.value<QObject *>();
        // A null record has no properties to read, so its text is the heading alone, "-->null<--".
        if (o) {
            // The list holds the path from the outermost record down to this one, so the append
            // must be paired with the removeLast below. A record reached twice through sibling
            // properties is therefore written out both times; only one that is its own ancestor
            // counts as circular.
            within.append(o);
            for (const auto &[key, v] : recordEntries(o)) {
                const QVariant inner = plain(v);
                // Tested before the recursive call, which would otherwise never end for two
                // records that point at each other.
                const bool circular = isRecord(inner) && within.contains(inner.value<QObject *>());
                out += key + QLatin1Char('=') + (circular ? CIRCULAR : cstring(inner, within)) + QLatin1Char('\n');
            }
            within.removeLast();
        }
    }
    return out;
}

QString ValueText::textForm(const QVariant &raw)
{
    const QVariant value = plain(raw);
    // An invalid or null variant reads "null", but a QString, even a null one, falls through to
    // the last line and stays text.
    if (value.isNull() && value.typeId() != QMetaType::QString)
        return QStringLiteral("null");
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (isNumber(value))
        return numberText(value);
    if (value.metaType() == QMetaType::fromType<Function>())
        return QStringLiteral("function");
    if (isList(value)) {
        QStringList parts;
        // Nested lists are flattened by the recursion: 1 followed by a list of 2 and 3 gives
        // "1,2,3".
        for (const QVariant &v : value.toList())
            parts.append(textForm(v));
        return parts.join(QLatin1Char(','));
    }
    if (value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantHash)
        return QStringLiteral("[object Object]");
    if (isXml(value))
        return xmlText(value);
    if (isRecord(value)) {
        const QObject *o = value.value<QObject *>();
        return o ? QStringLiteral("[object %1]").arg(QString::fromLatin1(o->metaObject()->className()))
                 : QStringLiteral("null");
    }
    return value.toString();
}
