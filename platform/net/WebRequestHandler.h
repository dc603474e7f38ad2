#pragma once

namespace net {

class WebConnection;

// Takes over the requests it claims, before the server's static files. The server reads a
// POST's form body first; any other request is handed over as soon as its headers arrive.
// A request left unanswered gets 404.
class WebRequestHandler {
  public:
    virtual ~WebRequestHandler() = default;
    virtual bool canHandle(const WebConnection& request) const = 0;
    virtual void handle(WebConnection& request) = 0;
};

} // namespace net
