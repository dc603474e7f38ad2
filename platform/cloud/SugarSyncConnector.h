#pragma once
#include <QObject>
#include <QString>

// The client of the SugarSync service, made once at launch with the application's
// credentials and the user-agent text it sends.
class SugarSyncConnector : public QObject {
    Q_OBJECT
  public:
    SugarSyncConnector(const QString& applicationId, const QString& accessKey,
                       const QString& privateAccessKey, const QString& userAgent)
        : m_applicationId(applicationId), m_accessKey(accessKey), m_privateAccessKey(privateAccessKey),
          m_userAgent(userAgent) {}

    QString applicationId() const { return m_applicationId; }
    QString accessKey() const { return m_accessKey; }
    QString userAgent() const { return m_userAgent; }
    bool isConfigured() const {
        return !m_applicationId.isEmpty() && !m_accessKey.isEmpty() && !m_privateAccessKey.isEmpty();
    }

  protected:
    QString privateAccessKey() const { return m_privateAccessKey; }

  private:
    QString m_applicationId, m_accessKey, m_privateAccessKey, m_userAgent;
};
