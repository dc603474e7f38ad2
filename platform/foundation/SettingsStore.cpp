/*
 * Keeps typed preference values in memory and writes all of them to a JSON file after every
 * change. Each value is saved as a one-key object whose key names its type, so load can rebuild
 * the same QVariant type. Entries that don't decode are skipped. A file that isn't a JSON object
 * is moved aside, and the store then starts empty. standard() returns one shared store for the
 * current preferences folder and builds a new one when that folder changes.
 */
#include "foundation/SettingsStore.h"

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <memory>

namespace fnd {
namespace {

std::unique_ptr<SettingsStore>& standardSlot() {
    static std::unique_ptr<SettingsStore> s;
    return s;
}

QJsonValue encode(const QVariant& v) {
    QJsonObject o;
    switch (v.typeId()) {
    case QMetaType::Bool:
        o[QStringLiteral("bool")] = v.toBool();
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Integers are stored as decimal strings because a JSON number is a double and loses
        // precision above 2^53.
        o[QStringLiteral("int")] = QString::number(v.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        o[QStringLiteral("double")] = v.toDouble();
        break;
    case QMetaType::QDateTime:
        // Dates are written in UTC with milliseconds and read back as local time, so the instant
        // is kept but the original time zone is not.
        o[QStringLiteral("date")] = v.toDateTime().toUTC().toString(Qt::ISODateWithMs);
        break;
    case QMetaType::QStringList:
        o[QStringLiteral("strings")] = QJsonArray::fromStringList(v.toStringList());
        break;
    case QMetaType::QVariantList: {
        QJsonArray a;
        for (const auto& item : v.toList())
            a.append(encode(item));
        o[QStringLiteral("list")] = a;
        break;
    }
    // Every other type is saved as its toString(), which may be empty, and comes back as a string.
    default:
        o[QStringLiteral("string")] = v.toString();
        break;
    }
    return o;
}

std::optional<QVariant> decode(const QJsonValue& j) {
    const QJsonObject o = j.toObject();
    // Example: {"int": "42"} decodes to a qint64 of 42, while {} or an object with two keys is
    // rejected.
    if (o.size() != 1)
        return std::nullopt;
    const QString t = o.begin().key();
    const QJsonValue v = o.begin().value();
    if (t == QLatin1String("bool"))
        return QVariant(v.toBool());
    if (t == QLatin1String("int"))
        return QVariant(v.toString().toLongLong());
    if (t == QLatin1String("double"))
        return QVariant(v.toDouble());
    if (t == QLatin1String("date"))
        return QVariant(QDateTime::fromString(v.toString(), Qt::ISODateWithMs).toLocalTime());
    if (t == QLatin1String("strings")) {
        QStringList list;
        for (const auto& s : v.toArray())
            list << s.toString();
        return QVariant(list);
    }
    if (t == QLatin1String("list")) {
        QVariantList list;
        // Items that don't decode are dropped, so a list may come back shorter.
        for (const auto& item : v.toArray())
            if (auto d = decode(item))
                list << *d;
        return QVariant(list);
    }
    if (t == QLatin1String("string"))
        return QVariant(v.toString());
    return std::nullopt;
}

} // namespace

SettingsStore::SettingsStore(const QString& filePath) : m_path(filePath) {
    load();
}

SettingsStore& SettingsStore::standard() {
    auto& slot = standardSlot();
    const QString path = Paths::preferences() + QStringLiteral("/settings.json");
    // Comparing paths means that after setHome moves to another folder, the next call loads that
    // folder's settings and discards the old store.
    if (!slot || slot->filePath() != path)
        slot = std::make_unique<SettingsStore>(path);
    return *slot;
}

void SettingsStore::resetStandard() {
    standardSlot().reset();
}

void SettingsStore::load() {
    QFile f(m_path);
    // No file yet means an empty store, as on a first run.
    if (!f.exists())
        return;
    QJsonParseError err{};
    QJsonDocument doc;
    if (f.open(QIODevice::ReadOnly))
        doc = QJsonDocument::fromJson(f.readAll(), &err);
    f.close();
    // A parse error or a top-level array leads to the file being set aside below.
    if (doc.isObject() && err.error == QJsonParseError::NoError) {
        const QJsonObject root = doc.object();
        for (auto it = root.begin(); it != root.end(); ++it)
            if (auto v = decode(it.value()))
                m_values.insert(it.key(), *v);
        return;
    }
    // Keep the unreadable file aside rather than overwrite it.
    const QString aside = m_path + QStringLiteral(".corrupt-") + QString::number(Clock::msecsSinceEpoch());
    // Only the last unreadable copy is kept, readable by the owner alone.
    const QFileInfo info(m_path);
    for (const QString& older :
         QDir(info.absolutePath())
             .entryList({info.fileName() + QStringLiteral(".corrupt-*")}, QDir::Files | QDir::Hidden))
        QFile::remove(info.absolutePath() + QLatin1Char('/') + older);
    QFile::rename(m_path, aside);
    QFile::setPermissions(aside, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Log::error(QStringLiteral("settings file unreadable, kept as %1; starting empty").arg(aside));
}

bool SettingsStore::synchronize() {
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QJsonObject root;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        root.insert(it.key(), encode(it.value()));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the previous settings intact.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) {
        Log::error(QStringLiteral("settings not saved: %1").arg(f.errorString()));
        return false;
    }
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    if (!f.commit()) {
        Log::error(QStringLiteral("settings not saved: %1").arg(f.errorString()));
        return false;
    }
    return true;
}

// Every setter and remove ends here, so each change rewrites the whole file at once; a failed save
// is only logged.
void SettingsStore::changed() {
    synchronize();
}

std::optional<QVariant> SettingsStore::object(const QString& key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

bool SettingsStore::boolForKey(const QString& key) const {
    const QVariant v = m_values.value(key);
    // Strings are read loosely: "YES", " true " or "1" give true, while "no" or "abc" give false
    // because toLongLong returns 0 for them.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("yes") || s == QLatin1String("true") || s.toLongLong() != 0;
    }
    return v.toBool();
}
qint64 SettingsStore::integerForKey(const QString& key) const {
    return m_values.value(key).toLongLong();
}
double SettingsStore::doubleForKey(const QString& key) const {
    return m_values.value(key).toDouble();
}
QString SettingsStore::stringForKey(const QString& key) const {
    const QVariant v = m_values.value(key);
    return v.typeId() == QMetaType::QString || v.canConvert<QString>() ? v.toString() : QString();
}
QStringList SettingsStore::stringListForKey(const QString& key) const {
    return m_values.value(key).toStringList();
}
QDateTime SettingsStore::dateForKey(const QString& key) const {
    return m_values.value(key).toDateTime();
}

void SettingsStore::setBool(const QString& key, bool value) {
    setValue(key, QVariant(value));
}
void SettingsStore::setInteger(const QString& key, qint64 value) {
    setValue(key, QVariant(value));
}
void SettingsStore::setDouble(const QString& key, double value) {
    setValue(key, QVariant(value));
}
void SettingsStore::setString(const QString& key, const QString& value) {
    setValue(key, QVariant(value));
}
void SettingsStore::setStringList(const QString& key, const QStringList& value) {
    setValue(key, QVariant(value));
}
void SettingsStore::setDate(const QString& key, const QDateTime& value) {
    setValue(key, QVariant(value));
}

void SettingsStore::setValue(const QString& key, const QVariant& value) {
    // An invalid QVariant acts as a delete, so setValue(key, {}) does the same as remove(key).
    if (!value.isValid()) {
        remove(key);
        return;
    }
    m_values.insert(key, value);
    changed();
}

void SettingsStore::remove(const QString& key) {
    // Removing a missing key writes nothing.
    if (m_values.remove(key))
        changed();
}

} // namespace fnd
