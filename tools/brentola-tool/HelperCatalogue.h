#pragma once

#include <QDomDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>

// The class-wide helpers of Int21h and Vic20 that brentola-tool calls by
// name ("Int21h.numberFormat"), with their parameters and defaults.
// Left out: Int21h.Format (its values are C++ arguments), navigateUrl (it
// opens the browser) and get/setSharedObject (they touch the app's store).
class HelperCatalogue {
public:
    // The kinds of JSON argument a parameter takes. Text also takes null,
    // Object takes null for no map, Xml takes an XML text or null.
    enum class Kind { Text, Number, Integer, Boolean, Value, Array, Object, Xml };

    struct Parameter {
        QString name;
        Kind kind;
        QJsonValue fallback = QJsonValue(QJsonValue::Undefined); // undefined: required
    };

    // The checked arguments of one call, defaults filled in.
    class Arguments {
    public:
        explicit Arguments(const QJsonArray &values) : m_values(values) {}
        QString text(int i) const;
        double number(int i) const { return m_values.at(i).toDouble(); }
        int integer(int i) const { return m_values.at(i).toInt(); }
        bool boolean(int i) const { return m_values.at(i).toBool(); }
        QJsonValue value(int i) const { return m_values.at(i); }
        QJsonArray array(int i) const { return m_values.at(i).toArray(); }
        QJsonObject object(int i) const { return m_values.at(i).toObject(); }
        QDomDocument xml(int i) const;

    private:
        QJsonArray m_values;
    };

    struct Helper {
        QString name;
        QList<Parameter> parameters;
        std::function<QJsonValue(const Arguments &)> call;

        // The call as --list shows it, e.g. "Vic20.left(s: text, quanti: integer)".
        QString signature() const;
        // Checks `args` against the parameters and fills in the defaults;
        // gives "" or what is wrong.
        QString bind(QJsonArray &args) const;
    };

    // Every helper, Int21h's first, each class in the order of its header.
    static const QList<Helper> &helpers();
    // The helper of that name, or null.
    static const Helper *find(const QString &name);
};
