#pragma once
#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace fnd {

// The settings store: typed values by key, "unset" distinct from false.
// Every change is written through; synchronize() writes the whole store again.
// The file is JSON in Library/Preferences, replaced atomically.
class SettingsStore {
  public:
    explicit SettingsStore(const QString& filePath);

    // The store of the current home (Paths::home()).
    static SettingsStore& standard();
    // Forgets the standard store so the next call reads the file again.
    static void resetStandard();

    bool contains(const QString& key) const { return m_values.contains(key); }
    std::optional<QVariant> object(const QString& key) const;
    QStringList keys() const { return m_values.keys(); }

    bool boolForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    QString stringForKey(const QString& key) const;
    QStringList stringListForKey(const QString& key) const;
    QDateTime dateForKey(const QString& key) const;

    void setBool(const QString& key, bool value);
    void setInteger(const QString& key, qint64 value);
    void setDouble(const QString& key, double value);
    void setString(const QString& key, const QString& value);
    void setStringList(const QString& key, const QStringList& value);
    void setDate(const QString& key, const QDateTime& value);
    // Any of the types above (bool, integer, double, string, string list, date).
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

    bool synchronize();
    QString filePath() const { return m_path; }

  private:
    void load();
    void changed();

    QString m_path;
    QVariantMap m_values;
};

} // namespace fnd
