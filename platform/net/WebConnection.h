#pragma once
#include "net/FormBody.h"
#include "net/WebFileResponse.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QString>
#include <memory>

struct MHD_Connection;

namespace net {

// One request on an HTTP connection and the way to answer it. The server makes it when
// the request's headers have arrived and ends it when the answer has been sent; an
// answer may be given once, only while the server is handing the request over.
class WebConnection {
  public:
    WebConnection(MHD_Connection* connection, QByteArray method, QByteArray path, QHostAddress peer,
                  quint64 serial = 0);
    ~WebConnection();
    WebConnection(const WebConnection&) = delete;
    WebConnection& operator=(const WebConnection&) = delete;

    const QByteArray& method() const { return m_method; }
    // The path as the request line gives it: still percent-encoded, without the query.
    const QByteArray& path() const { return m_path; }
    QByteArray header(const char* name) const;
    const QHostAddress& peer() const { return m_peer; }
    // Form parameters parsed from the body (empty before the body is complete).
    QHash<QString, QString> parameters() const;

    bool respond(int status, const QByteArray& body, const WebHeaders& headers = {});
    bool respond(WebFileResponse&& file);
    bool hasResponded() const { return m_responded; }

    // Used by the server while the body arrives.
    MHD_Connection* connection() const { return m_connection; }
    // Tells this request from any later one on the same connection.
    quint64 serial() const { return m_serial; }
    void setBody(std::unique_ptr<FormBody> body) { m_body = std::move(body); }
    FormBody* body() const { return m_body.get(); }

  private:
    MHD_Connection* m_connection;
    QByteArray m_method;
    QByteArray m_path;
    QHostAddress m_peer;
    std::unique_ptr<FormBody> m_body;
    bool m_responded = false;
    quint64 m_serial;
};

} // namespace net
