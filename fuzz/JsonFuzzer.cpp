// The JSON reader and writer: whatever the reader accepts is written, in
// both forms, and read back equal (a number too large to be finite is
// written as null, as ECMAScript's writer does); the writer's text is its
// own fixed point, in UTF-16 and UTF-8 alike; an object read finds each of
// its keys; and any finite number's text reads back as the number.

#include "FuzzSupport.h"

#include "JSON2.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <cstdint>
#include <cstring>

using fuzzsupport::asWritten;
using fuzzsupport::check;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzsupport::startApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    if (size >= sizeof(double)) {
        double number;
        std::memcpy(&number, data, sizeof number);
        if (std::isfinite(number)) {
            const QString text = JSON2::numberText(number);
            check(JSON2::parse(text) == QJsonValue(number), "a number's text reads back as the number", text);
        }
    }

    bool ok = false;
    const QJsonValue value = JSON2::parseUtf8(bytes, &ok);
    check(ok || value.isNull(), "a failed read gives null");

    if (!ok)
        return 0;

    const QJsonValue written = asWritten(value);
    const QString indented = JSON2::stringify(value);
    const QString compact = JSON2::stringify(value, true);
    check(!indented.isEmpty() && !compact.isEmpty(), "what was read can be written", fuzzsupport::printable(bytes));
    bool reread = false;
    check(JSON2::parseUtf8(indented.toUtf8(), &reread) == written && reread, "the indented form reads back equal",
          indented);
    check(JSON2::parseUtf8(compact.toUtf8(), &reread) == written && reread, "the compact form reads back equal",
          compact);
    check(JSON2::stringify(JSON2::parse(indented)) == indented, "the written text is its own fixed point", indented);
    check(JSON2::stringifyUtf8(value) == indented.toUtf8() && JSON2::stringifyUtf8(value, true) == compact.toUtf8(),
          "the UTF-8 writer writes the same text", indented);
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            check(object.value(it.key()) == it.value(), "every key of an object read finds its value", it.key());
    }
    return 0;
}
