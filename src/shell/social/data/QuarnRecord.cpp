/*
 * Writes records as JSON through Qt's meta-objects and converts JSON values to property types for
 * the constructors of derived records. toJsonObject() walks the properties of the meta-object the
 * derived class returns, and jsonOf() maps each value by its type. The readers report no errors:
 * unusable input turns into a fallback such as 0 or not-a-number.
 */
#include "social/data/QuarnRecord.h"

#include "Int21h.h"
#include "JSON2.h"

#include <QMetaProperty>

#include <cmath>
#include <limits>

namespace {
QJsonValue jsonOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QString:
        // Texts go through textValue() to keep a null text distinct from an empty one.
        return Int21h::textValue(v.toString());
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
        return v.toInt();
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::QJsonValue:
        return v.value<QJsonValue>();
    case QMetaType::QJsonObject:
        return v.toJsonObject();
    default:
        return QJsonValue::fromVariant(v);
    }
}
} // namespace

QJsonObject QuarnRecord::toJsonObject() const
{
    // Decides which properties appear: a subclass that does not return its own meta-object loses
    // the properties it adds.
    const QMetaObject &meta = recordMetaObject();
    // The gadget's properties are read through the most derived object.
    const void *gadget = dynamic_cast<const void *>(this);
    QJsonObject out;
    for (int i = 0; i < meta.propertyCount(); ++i) {
        const QMetaProperty p = meta.property(i);
        if (p.isReadable())
            out.insert(QString::fromLatin1(p.name()), jsonOf(p.readOnGadget(gadget)));
    }
    return out;
}

QString QuarnRecord::toJson() const
{
    return JSON2::stringify(toJsonObject());
}

QString QuarnRecord::textOf(const QJsonValue &v)
{
    return Int21h::textOf(v);
}

double QuarnRecord::realOf(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Double:
        return v.toDouble();
    case QJsonValue::Bool:
        return v.toBool() ? 1 : 0;
    case QJsonValue::Null:
        return 0;
    case QJsonValue::String: {
        // Surrounding blanks do not matter: " 12 " reads as 12, and a text of blanks alone as 0.
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return 0;
        bool ok = false;
        const double d = s.toDouble(&ok);
        return ok ? d : std::numeric_limits<double>::quiet_NaN();
    }
    // Reached by an absent value, an array or an object.
    default:
        return std::numeric_limits<double>::quiet_NaN();
    }
}

qint32 QuarnRecord::intOf(const QJsonValue &v)
{
    // Booleans stop here, so true gives 0 although realOf() reads it as 1. The text "7.9" passes
    // and is cut to 7.
    if (!v.isDouble() && !v.isString())
        return 0;
    return Int21h::toInt32(realOf(v));
}

bool QuarnRecord::boolOf(const QJsonValue &v)
{
    return Int21h::isTruthy(v);
}

QJsonObject QuarnRecord::sourceOf(const QJsonValue &obj)
{
    return obj.toObject();
}
