#include "social/data/QuarnRecord.h"

#include "JSON2.h"

#include <QMetaProperty>

#include <cmath>
#include <limits>

namespace {
QJsonValue jsonOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString s = v.toString();
        return s.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(s);
    }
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
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    default:
        return JSON2::stringify(v, true);
    }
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
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return 0;
        bool ok = false;
        const double d = s.toDouble(&ok);
        return ok ? d : std::numeric_limits<double>::quiet_NaN();
    }
    default:
        return std::numeric_limits<double>::quiet_NaN();
    }
}

qint32 QuarnRecord::intOf(const QJsonValue &v)
{
    if (!v.isDouble() && !v.isString())
        return 0;
    const double d = realOf(v);
    if (!std::isfinite(d))
        return 0;
    // Cut toward zero, then wrap into 32 bits as a script engine's int() does.
    const double cut = std::trunc(d);
    const double wrapped = std::fmod(cut, 4294967296.0);
    return static_cast<qint32>(static_cast<quint32>(static_cast<qint64>(wrapped)));
}

bool QuarnRecord::boolOf(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Bool:
        return v.toBool();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        return d != 0 && !std::isnan(d);
    }
    case QJsonValue::String:
        return !v.toString().isEmpty();
    case QJsonValue::Array:
    case QJsonValue::Object:
        return true;
    default:
        return false;
    }
}

QJsonObject QuarnRecord::sourceOf(const QJsonValue &obj)
{
    return obj.toObject();
}
