// The readers of the configuration document ("config.json") and of the
// session file ("meSessionInfo"). The input is the file's bytes: as a
// configuration it loads, and what loads is saved and loads back the same; as
// a session file it is read scrambled, and its text as the session's JSON. A
// session that reads is written and reads back the same, and any text
// written scrambled reads back unchanged.

#include "FuzzSupport.h"

#include "app/data/DataArchive.h"
#include "app/data/DataManager.h"
#include "app/data/MeSessionInfo.h"
#include "Int21h.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdint>

using fuzzsupport::asWritten;
using fuzzsupport::check;

namespace {

QString scratch(const QString &name)
{
    static QTemporaryDir dir;
    return dir.filePath(name);
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
          "the scratch file can be written", path);
}


void checkConfiguration(const QString &file)
{
    const auto archive = DataArchive::load(file);
    check(archive != nullptr, "a configuration always loads");
    if (!archive->hasDocument())
        return;
    // The members the shell reads, for the sanitizers' sake.
    archive->UpdateFullVersion();
    archive->ZipUrl();
    archive->Data();

    const QString saved = scratch(QStringLiteral("config.saved.json"));
    check(DataArchive::save(archive.get(), saved), "a loaded configuration can be saved");
    const auto again = DataArchive::load(saved);
    check(again->hasDocument() && QJsonValue(again->document()) == asWritten(archive->document()),
          "a saved configuration loads back",
          DataArchive::toJson(archive.get()));
}

// A written session without its user's writing time, the one member that
// differs from one writing to the next.
QJsonValue timeless(const QString &json)
{
    QJsonObject file = Int21h::jsonDecode(json).toObject();
    QJsonObject session = file.value(QStringLiteral("_session")).toObject();
    QJsonObject user = session.value(QStringLiteral("user")).toObject();
    user.remove(QStringLiteral("DeviceSaveUtcTime"));
    session.insert(QStringLiteral("user"), user);
    file.insert(QStringLiteral("_session"), session);
    return file;
}

void checkSession(const QString &text)
{
    const auto info = MeSessionInfo::fromJson(text);
    if (!info)
        return;
    check(info->session() && info->sessionStatus() >= 0, "a session that reads is connected, of status 0 or more");
    info->user();
    const QString json = MeSessionInfo::toJson(info.get());
    const auto again = MeSessionInfo::fromJson(json);
    check(again && timeless(MeSessionInfo::toJson(again.get())) == timeless(json),
          "a written session reads back the same", json);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzsupport::startApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString file = scratch(QStringLiteral("input"));
    writeBytes(file, bytes);

    checkConfiguration(file);

    const QString plain = DataManager::readTextFile(file, false);
    checkSession(plain);
    const QString unscrambled = DataManager::readTextFile(file, true);
    if (!unscrambled.isNull())
        checkSession(unscrambled);

    // The session file's own round trip: what is written scrambled reads back.
    if (plain.isNull())
        return 0; // an empty file: no text to write
    const QString sessionFile = scratch(QStringLiteral("meSessionInfo"));
    check(DataManager::writeTextFile(sessionFile, plain, true), "a text can be written scrambled");
    check(DataManager::readTextFile(sessionFile, true) == plain, "a scrambled file reads back unchanged",
          fuzzsupport::printable(bytes));
    return 0;
}
