/*
 * Fills a user's profile from a JSON object after the base class has read its part of the same
 * source. An empty source leaves the defaults, but an object that lacks a member still overwrites
 * it, so an absent text becomes null, not "".
 */
#include "social/data/QuarnSocialUser.h"

QuarnSocialUser::QuarnSocialUser(const QJsonValue &obj, bool me) : QuarnUserRemoteInfo(obj, me)
{
    const QJsonObject o = sourceOf(obj);
    if (o.isEmpty())
        return;
    const auto text = [&o](const char *name) { return textOf(o.value(QLatin1String(name))); };
    m_UserName = text("UserName");
    m_LocalId = text("LocalId");
    const QJsonValue age = o.value(QLatin1String("Age"));
    // An undefined value must not be stored: inserting one into a QJsonObject removes the key, and
    // Age would vanish from the JSON form.
    m_Age = age.isUndefined() ? QJsonValue(QJsonValue::Null) : age;
    m_Email = text("Email");
    m_Mobile = text("Mobile");
    m_Tel = text("Tel");
    m_ImageProfile = text("ImageProfile");
    m_BigImageProfile = text("BigImageProfile");
    m_Role = text("Role");
    m_AddressStreet = text("AddressStreet");
    m_AddressNumber = text("AddressNumber");
    m_AddressZip = text("AddressZip");
    m_AddressTown = text("AddressTown");
    m_AddressRegion = text("AddressRegion");
    m_Status = intOf(o.value(QLatin1String("Status")));
    m_metadata0 = text("metadata0");
    m_metadata1 = text("metadata1");
    m_metadata2 = text("metadata2");
    m_metadata3 = text("metadata3");
    m_metadata4 = text("metadata4");
    m_metadata5 = text("metadata5");
    m_metadata6 = text("metadata6");
    m_metadata7 = text("metadata7");
    m_metadata8 = text("metadata8");
    m_metadata9 = text("metadata9");
    m_authToken = text("authToken");
    m_authTokenMD5 = text("authTokenMD5");
}

// Copies through the JSON form, so only readable properties whose names match carry over, and
// later changes to obj do not reach the copy.
QuarnSocialUser::QuarnSocialUser(const QuarnRecord &obj, bool me)
    : QuarnSocialUser(QJsonValue(obj.toJsonObject()), me)
{
}
