#pragma once
#include "net/ServicePublisher.h"

#include <QPointer>
#include <QSocketNotifier>
#include <memory>

using DNSServiceRef = struct _DNSServiceRef_t*;

namespace net {

// Publication through the system's DNS-SD service (the mDNS daemon); its replies are read
// on the Qt loop. Without a running daemon, publish() fails and nothing else happens.
class DnsSdPublisher final : public ServicePublisher {
  public:
    DnsSdPublisher();
    ~DnsSdPublisher() override;

    bool publish(const QString& type, const QString& name, quint16 port, QString* error) override;
    void withdraw() override;

  private:
    DNSServiceRef m_ref = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace net
