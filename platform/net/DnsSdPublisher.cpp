/*
 * Registers one service with the DNS-SD daemon and keeps the registration for as long as the
 * object holds its reference. publish() drops any earlier registration first, then watches the
 * reference's socket with a QSocketNotifier, so the daemon's replies, registered() among them, are
 * processed on the Qt loop. withdraw() stops the watching before it frees the reference, and the
 * destructor withdraws.
 */
#include "net/DnsSdPublisher.h"

#include "foundation/Log.h"

#include <dns_sd.h>

#include <arpa/inet.h>

namespace net {
namespace {

// Called from DNSServiceProcessResult with the daemon's answer to the registration; only failures
// are logged.
void DNSSD_API registered(DNSServiceRef, DNSServiceFlags, DNSServiceErrorType error, const char* name,
                          const char*, const char*, void*) {
    if (error != kDNSServiceErr_NoError)
        fnd::Log::error(QStringLiteral("Service \"%1\" could not be published (DNS-SD error %2)")
                            .arg(QString::fromUtf8(name))
                            .arg(error));
}

} // namespace

DnsSdPublisher::DnsSdPublisher() {
    // The compatibility layer otherwise prints a banner on every use.
    qputenv("AVAHI_COMPAT_NOWARN", "1");
}

DnsSdPublisher::~DnsSdPublisher() {
    withdraw();
}

bool DnsSdPublisher::publish(const QString& type, const QString& name, quint16 port, QString* error) {
    withdraw();
    QByteArray regType = type.toUtf8();
    // A fully qualified type such as "_http._tcp." loses its trailing dot before registering.
    if (regType.endsWith('.'))
        regType.chop(1);
    const DNSServiceErrorType e =
        DNSServiceRegister(&m_ref, 0, 0, name.toUtf8().constData(), regType.constData(), nullptr, nullptr,
                           htons(port), 0, nullptr, registered, this);
    if (e != kDNSServiceErr_NoError) {
        // Cleared so that withdraw() never frees a reference that was not created.
        m_ref = nullptr;
        if (error)
            *error = QStringLiteral("no mDNS daemon answers (DNS-SD error %1)").arg(e);
        return false;
    }
    const int fd = DNSServiceRefSockFD(m_ref);
    if (fd >= 0) {
        m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
            if (m_ref && DNSServiceProcessResult(m_ref) != kDNSServiceErr_NoError)
                m_notifier->setEnabled(false);
        });
    }
    return true;
}

void DnsSdPublisher::withdraw() {
    // The notifier goes first, so its handler can no longer run against a freed reference.
    m_notifier.reset();
    if (m_ref) {
        DNSServiceRefDeallocate(m_ref);
        m_ref = nullptr;
    }
}

} // namespace net
