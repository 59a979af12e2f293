#pragma once

#include "xml/DataLoader.h"

#include <QJsonValue>

// A DataLoader for JSON: the body goes as its JSON text, the answer is read
// with the strict JSON reader.
class JSONLoader : public DataLoader {
    Q_OBJECT
public:
    explicit JSONLoader(QObject *parent = nullptr);

    // A null (or undefined) `value` makes the request a GET.
    void loadJSON(const QString &url, const QJsonObject &variables = {}, const QJsonValue &value = QJsonValue::Null);
    // Null unless the last load succeeded and the answer is JSON.
    QJsonValue getJSON() const;

protected:
    QString contentType() const override;
    QByteArray encodeBody(const QVariant &body) const override;
};
