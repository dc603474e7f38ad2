/*
 * Moves the delegate through three states (not launched, active, background), with each transition
 * guarded by the current state so that repeated calls do nothing, and passes URLs to it. It also
 * keeps one instance per name: a new instance probes a local socket and either becomes the
 * listener that reads newline-separated URLs from later instances, or sends its own URLs to the
 * instance already listening. The status-bar calls forward to the key window.
 */
#include "ui/Application.h"

#include "ui/Window.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

namespace ui {

namespace {
Application* g_shared = nullptr;
}

Application::Application(ApplicationDelegate& delegate, QObject* parent)
    : QObject(parent), m_delegate(delegate) {
    // The latest instance becomes the shared one; the destructor clears it only if it is still
    // this one.
    g_shared = this;
}

Application::~Application() {
    if (g_shared == this)
        g_shared = nullptr;
}

Application* Application::shared() {
    return g_shared;
}

bool Application::launch(const QList<QUrl>& urls, const QVariantMap& options) {
    // Only the first launch runs; the state is Active before the delegate is called, and a false
    // result is returned, but becoming active and opening the URLs still happen.
    if (m_state != State::NotLaunched)
        return false;
    m_state = State::Active;
    const bool ok = m_delegate.applicationDidFinishLaunchingWithOptions(*this, options);
    m_delegate.applicationDidBecomeActive(*this);
    for (const QUrl& url : urls)
        openURL(url);
    return ok;
}

void Application::enterBackground() {
    if (m_state != State::Active)
        return;
    // Will-resign is heard while still Active, did-enter after the switch, and the signal comes
    // last.
    m_delegate.applicationWillResignActive(*this);
    m_state = State::Background;
    m_delegate.applicationDidEnterBackground(*this);
    emit didEnterBackground();
}

void Application::enterForeground() {
    if (m_state != State::Background)
        return;
    m_delegate.applicationWillEnterForeground(*this);
    m_state = State::Active;
    m_delegate.applicationDidBecomeActive(*this);
    emit didBecomeActive();
}

void Application::terminate() {
    if (m_state == State::NotLaunched)
        return;
    m_delegate.applicationWillTerminate(*this);
    // Back to NotLaunched, so launch() can run again.
    m_state = State::NotLaunched;
}

bool Application::openURL(const QUrl& url, const QString& sourceApplication, const QVariant& annotation) {
    // Invalid or empty URLs are refused without asking the delegate.
    if (!url.isValid() || url.isEmpty())
        return false;
    return m_delegate.applicationOpenURLSourceApplicationAnnotation(*this, url, sourceApplication,
                                                                    annotation);
}

QList<QUrl> Application::urlsFromArguments(const QStringList& arguments) {
    QList<QUrl> urls;
    bool skipValue = false;
    // Index 0 is the program name. "--home /h" skips /h, but "--home=/h" and other options skip
    // nothing more.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (skipValue) {
            skipValue = false;
            continue;
        }
        if (arg.startsWith(QLatin1String("--"))) {
            // Options of the form "--name value" take the next argument.
            skipValue = !arg.contains(QLatin1Char('=')) &&
                        (arg == QLatin1String("--home") || arg == QLatin1String("--device") ||
                         arg == QLatin1String("--icloud"));
            continue;
        }
        const QUrl url(arg);
        // A one-letter scheme, as in C:/notes.txt, is taken for a drive, and such arguments become
        // absolute file URLs resolved against the current directory.
        if (url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1)
            urls.append(url);
        else
            urls.append(QUrl::fromLocalFile(QFileInfo(arg).absoluteFilePath()));
    }
    return urls;
}

bool Application::listenForOtherInstances(const QString& name) {
    if (m_server)
        return true;
    {
        QLocalSocket probe;
        probe.connectToServer(name);
        // A connection within 200 ms means another instance owns the name.
        if (probe.waitForConnected(200))
            return false;
    }
    // Any leftover server under the name is removed so that listen() can take it; UserAccessOption
    // limits access to the same user.
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            // Each socket deletes itself on disconnect, and its data goes to readFromInstance.
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFromInstance(socket); });
        }
    });
    return true;
}

void Application::readFromInstance(QLocalSocket* socket) {
    // One URL per line; a partial line waits for the rest.
    while (socket->canReadLine()) {
        const QString line = QString::fromUtf8(socket->readLine()).trimmed();
        const QUrl url(line);
        // Blank lines and invalid URLs are skipped; the rest open with the source "instance".
        if (!line.isEmpty() && url.isValid())
            openURL(url, QStringLiteral("instance"));
    }
}

bool Application::sendToRunningInstance(const QString& name, const QList<QUrl>& urls, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray data;
    for (const QUrl& url : urls)
        data += url.toEncoded() + '\n';
    socket.write(data);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    return true;
}

void Application::setNetworkActivityIndicatorVisible(bool visible) {
    if (Window* window = Window::keyWindow())
        window->setNetworkActivityIndicatorVisible(visible);
}

bool Application::isNetworkActivityIndicatorVisible() const {
    Window* window = Window::keyWindow();
    return window && window->isNetworkActivityIndicatorVisible();
}

void Application::setStatusBarHidden(bool hidden) {
    if (Window* window = Window::keyWindow())
        window->setStatusBarHidden(hidden);
}

bool Application::isStatusBarHidden() const {
    Window* window = Window::keyWindow();
    // Without a key window the bar counts as hidden, whereas the indicator getter reports false.
    return !window || window->isStatusBarHidden();
}

} // namespace ui
