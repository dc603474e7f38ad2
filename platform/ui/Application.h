#pragma once
#include <QLocalServer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariant>

namespace ui {

class Application;

// The application's answers to its lifecycle. Every call has an empty default.
class ApplicationDelegate {
  public:
    virtual ~ApplicationDelegate() = default;
    virtual bool applicationDidFinishLaunchingWithOptions(Application&, const QVariantMap&) { return true; }
    virtual void applicationWillResignActive(Application&) {}
    virtual void applicationDidEnterBackground(Application&) {}
    virtual void applicationWillEnterForeground(Application&) {}
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationWillTerminate(Application&) {}
    virtual bool applicationOpenURLSourceApplicationAnnotation(Application&, const QUrl&, const QString&,
                                                               const QVariant&) {
        return false;
    }
};

// The running application: drives the delegate's lifecycle (launch, background when the
// window is minimized or hidden, foreground when it comes back), hands URLs over, and lets
// a second instance pass its URLs to the first through a local socket.
class Application : public QObject {
    Q_OBJECT
  public:
    enum class State { NotLaunched, Active, Background };

    explicit Application(ApplicationDelegate& delegate, QObject* parent = nullptr);
    ~Application() override;
    static Application* shared();

    ApplicationDelegate& delegate() const { return m_delegate; }
    State state() const { return m_state; }

    // Finishes launching, then opens each URL as the URL-opening call would.
    bool launch(const QList<QUrl>& urls = {}, const QVariantMap& options = {});
    void enterBackground();
    void enterForeground();
    void terminate();
    bool openURL(const QUrl& url, const QString& sourceApplication = {}, const QVariant& annotation = {});

    // Files and URLs named on a command line (after the program name; options skipped).
    static QList<QUrl> urlsFromArguments(const QStringList& arguments);
    // Listens for other instances under `name`; false when another instance already does.
    bool listenForOtherInstances(const QString& name);
    // Hands `urls` to the instance listening under `name`; false when none answers.
    static bool sendToRunningInstance(const QString& name, const QList<QUrl>& urls, int timeoutMs = 2000);

    // The status bar of the key window.
    void setNetworkActivityIndicatorVisible(bool visible);
    bool isNetworkActivityIndicatorVisible() const;
    void setStatusBarHidden(bool hidden);
    bool isStatusBarHidden() const;

  signals:
    // After the delegate heard of it: screens that hold outside resources let go of them
    // in the background and take them again when the application is active again.
    void didEnterBackground();
    void didBecomeActive();

  private:
    void readFromInstance(class QLocalSocket* socket);

    ApplicationDelegate& m_delegate;
    State m_state = State::NotLaunched;
    QLocalServer* m_server = nullptr;
};

} // namespace ui
