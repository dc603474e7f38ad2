/*
 * Wraps one libmicrohttpd request. Header lookups go straight to the library's connection, and
 * form parameters come from the FormBody the server attaches once the body is read. Each respond
 * overload builds a library response, adds the headers and queues it. m_responded allows one
 * answer per request; later calls return false and queue nothing.
 */
#include "net/WebConnection.h"

#include <microhttpd.h>

#include <unistd.h>

namespace net {
namespace {

// Takes over the response in every case: our reference is dropped after queuing whether or not
// queuing worked, while a queued response stays alive through the library's own reference. A null
// response returns false.
bool queue(MHD_Connection* connection, int status, MHD_Response* response, const WebHeaders& headers) {
    if (!response)
        return false;
    for (const auto& h : headers)
        MHD_add_response_header(response, h.first.constData(), h.second.constData());
    const bool ok = MHD_queue_response(connection, unsigned(status), response) == MHD_YES;
    MHD_destroy_response(response);
    return ok;
}

} // namespace

WebConnection::WebConnection(MHD_Connection* connection, QByteArray method, QByteArray path,
                             QHostAddress peer, quint64 serial)
    : m_connection(connection), m_method(std::move(method)), m_path(std::move(path)), m_peer(std::move(peer)),
      m_serial(serial) {}

WebConnection::~WebConnection() = default;

QByteArray WebConnection::header(const char* name) const {
    return QByteArray(MHD_lookup_connection_value(m_connection, MHD_HEADER_KIND, name));
}

QHash<QString, QString> WebConnection::parameters() const {
    return m_body ? m_body->parameters() : QHash<QString, QString>();
}

bool WebConnection::respond(int status, const QByteArray& body, const WebHeaders& headers) {
    if (m_responded)
        return false;
    // The flag is set before the response is built, so a failed build or queue still counts as the
    // answer.
    m_responded = true;
    MHD_Response* r = MHD_create_response_from_buffer(
        size_t(body.size()), const_cast<char*>(body.constData()), MHD_RESPMEM_MUST_COPY);
    return queue(m_connection, status, r, headers);
}

bool WebConnection::respond(WebFileResponse&& file) {
    if (m_responded)
        return false;
    const int fd = file.takeDescriptor();
    if (fd < 0) {
        if (file.status() == 416)
            return respond(416, QByteArray(), file.headers());
        return respond(404, QByteArrayLiteral("Not Found"), {{"Content-Type", "text/plain; charset=utf-8"}});
    }
    m_responded = true;
    MHD_Response* r =
        MHD_create_response_from_fd_at_offset64(uint64_t(file.length()), fd, uint64_t(file.offset()));
    // On failure the descriptor is still ours to close; on success the library owns it and closes
    // it with the response.
    if (!r) {
        ::close(fd);
        return false;
    }
    return queue(m_connection, file.status(), r, file.headers());
}

} // namespace net
