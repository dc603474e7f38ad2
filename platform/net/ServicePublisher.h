#pragma once
#include <QString>

namespace net {

// Announces the server on the local network while it runs.
class ServicePublisher {
  public:
    virtual ~ServicePublisher() = default;
    // type like "_http._tcp.", name like "Lanshelf". False with a reason when it cannot.
    virtual bool publish(const QString& type, const QString& name, quint16 port, QString* error) = 0;
    virtual void withdraw() = 0;
};

} // namespace net
