/*
 * Runs the Dropbox side of the app: folder listings fetched page by page, downloads fetched in
 * ranged pieces into a temporary file beside the target, and uploads sent either in one request or
 * through an upload session in chunks. Each request is described by a Call and goes through send,
 * which reads the credentials from the session; sendWith then builds and starts an HttpTransfer,
 * and finished turns the answer into a DropboxError when it failed, renewing an expired token once
 * and sending again. Listing, Download and Upload objects are held by shared pointers in the
 * closures, so they carry state from one chained request to the next. Results, failures and
 * progress go to m_delegate. Running transfers are kept in m_transfers, so cancelAll can stop them
 * and keep the session's request count balanced.
 */
#include "cloud/DropboxClient.h"

#include "cloud/CloudResult.h"
#include "cloud/DropboxSession.h"
#include "cloud/HttpTransfer.h"
#include "foundation/FileOps.h"
#include "foundation/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cctype>
#include <optional>

namespace {

// The nested tags of an error answer: {"error":{".tag":"path","path":{".tag":"not_found"}}}
// gives "path/not_found".
QString errorTag(const QByteArray& body) {
    // A body that is not JSON, or has no "error" object, gives an empty object here, so the loop
    // below never runs.
    QJsonObject level = QJsonDocument::fromJson(body).object().value(QStringLiteral("error")).toObject();
    QStringList tags;
    // The cap of eight levels bounds the walk however deeply an answer nests its tags.
    while (!level.isEmpty() && tags.size() < 8) {
        const QString tag = level.value(QStringLiteral(".tag")).toString();
        if (tag.isEmpty())
            break;
        tags << tag;
        // Goes one level down, into the member named by the tag just read, and tries a "reason"
        // object when that member is no object.
        QJsonObject next = level.value(tag).toObject();
        if (next.isEmpty())
            next = level.value(QStringLiteral("reason")).toObject();
        level = next;
    }
    // Reached when "error" is a plain string rather than an object: that string is returned, or an
    // empty string when there is none.
    if (tags.isEmpty()) // OAuth-style or plain answers
        return QJsonDocument::fromJson(body).object().value(QStringLiteral("error")).toString();
    return tags.join(QLatin1Char('/'));
}

// Status 0 means no answer came. The fixed statuses are checked before any tag, and for 409 and
// 507 the tag is matched by substring in this order, so "path/conflict/file" gives the conflict
// text and a 507 whose tag names none of these still reads as a full Dropbox. Anything else, such
// as 400, ends as "refused the request (HTTP 400)".
QString reasonFor(int status, const QString& tag) {
    if (status == 0)
        return DropboxClient::tr("Dropbox could not be reached. Check the network connection.");
    if (status == 401)
        return DropboxClient::tr("The link to your Dropbox has ended. Link the account again.");
    if (status == 403)
        return DropboxClient::tr("Dropbox refused access.");
    if (status == 429)
        return DropboxClient::tr("Dropbox is busy. Please try again later.");
    if (status >= 500)
        return DropboxClient::tr("Dropbox is not available right now. Please try again later.");
    if (status == 409 || status == 507) {
        if (tag.contains(QLatin1String("not_found")))
            return DropboxClient::tr("It is no longer in your Dropbox.");
        if (tag.contains(QLatin1String("insufficient_space")) || status == 507)
            return DropboxClient::tr("Your Dropbox is full.");
        if (tag.contains(QLatin1String("conflict")))
            return DropboxClient::tr("An item with this name is already there.");
        if (tag.contains(QLatin1String("no_write_permission")))
            return DropboxClient::tr("You may not change this Dropbox folder.");
        if (tag.contains(QLatin1String("unsupported_file")))
            return DropboxClient::tr("This kind of file cannot be downloaded.");
        if (tag.contains(QLatin1String("incorrect_offset")))
            return DropboxClient::tr("The upload was interrupted.");
    }
    return DropboxClient::tr("Dropbox refused the request (HTTP %1).").arg(status);
}

// Only a 401 marks the error as an authorization failure; the message is the caller's opening
// sentence, a space, then the reason.
DropboxError makeError(const QString& what, int status, const QString& tag) {
    DropboxError error;
    error.status = status;
    error.tag = tag;
    error.authorization = status == 401;
    error.message = what + QLatin1Char(' ') + reasonFor(status, tag);
    return error;
}

// path_display is preferred. Without it the path is built from the listed folder, with the root
// "/" taken as empty so that folder "/" and name "a.txt" give "/a.txt" and not "//a.txt", while
// "/Docs" gives "/Docs/a.txt".
DropboxEntry entryFrom(const QJsonObject& o, const QString& folder) {
    DropboxEntry e;
    e.isDirectory = o.value(QStringLiteral(".tag")).toString() == QLatin1String("folder");
    e.path = o.value(QStringLiteral("path_display")).toString();
    if (e.path.isEmpty()) {
        const QString name = o.value(QStringLiteral("name")).toString();
        e.path = (folder == QLatin1String("/") ? QString() : folder) + QLatin1Char('/') + name;
    }
    // A missing or unreadable server_modified gives an invalid QDateTime, and a missing size (as
    // for folders) gives -1.
    e.lastModified =
        QDateTime::fromString(o.value(QStringLiteral("server_modified")).toString(), Qt::ISODate);
    // A listed size is shown only: one that is no count shows none.
    e.totalBytes = jsonCount(o.value(QStringLiteral("size"))).value_or(-1);
    e.rev = o.value(QStringLiteral("rev")).toString();
    return e;
}

// A revision as the service writes them (hexadecimal digits); nothing else is asked for.
bool isRevision(const QString& rev) {
    // A rev outside 9 to 64 hex digits is ignored, and the download then keeps asking by path.
    return rev.size() >= 9 && rev.size() <= 64 &&
           std::all_of(rev.begin(), rev.end(), [](QChar c) { return std::isxdigit(c.unicode()) != 0; });
}

// "bytes first-last/total" of a range answer; total -1 when the server gives "*".
struct ContentRange {
    // -1 marks a bound not known.
    qint64 first = -1, last = -1, total = -1;
    static std::optional<ContentRange> parse(const QByteArray& header) {
        // At most 18 digits per number, so toLongLong never overflows a qint64; the anchors reject
        // anything around the form.
        static const QRegularExpression form(
            QStringLiteral("^bytes (\\d{1,18})-(\\d{1,18})/(\\d{1,18}|\\*)$"));
        const auto m = form.match(QString::fromLatin1(header.trimmed()));
        if (!m.hasMatch())
            return std::nullopt;
        ContentRange r{m.captured(1).toLongLong(), m.captured(2).toLongLong(),
                       m.captured(3) == QLatin1String("*") ? -1 : m.captured(3).toLongLong()};
        // A backwards range, or one reaching the total, is refused: "bytes 0-99/100" passes,
        // "bytes 0-100/100" does not.
        if (r.last < r.first || (r.total >= 0 && r.last >= r.total))
            return std::nullopt;
        return r;
    }
};

} // namespace

// One request, kept whole so it can be sent again unchanged after a token is renewed.
struct DropboxClient::Call {
    // Chooses the session's contentBase over apiBase, and with it an octet-stream body in place of
    // `json`.
    bool contentHost = false;
    QString endpoint;
    // Sent as the Dropbox-API-Arg header, only when non-empty.
    QByteArray arg;
    QByteArray json;
    // Sets the body or the file the answer goes to (again after a renewed token).
    std::function<void(HttpRequest&)> prepare;
    HttpHeaders headers;
    // Set before the first refresh, so each call is renewed and resent at most once.
    bool renewed = false;
    QString what; // the start of a failure message
    // Runs with the transfer just before it starts, so onHead and onProgress can be attached
    // before any answer arrives.
    std::function<void(HttpTransfer*)> started;
    // `error` set on failure; the result's status is 0 when no answer came.
    std::function<void(const HttpResult&, const DropboxError*)> done;
};

// Shared by the chain of listPage calls of one folder.
struct DropboxClient::Listing {
    DropboxEntry folder;
    // Cursors already followed; one handed back again stops the listing.
    QSet<QString> cursors; // followed
    int pages = 0;
};

struct DropboxClient::Download {
    QString remote, destination, what;
    QString rev; // later pieces ask for the revision the first one came from
    std::unique_ptr<QTemporaryFile> temp;
    // The whole file's length as the answers tell it (a range's total, or the length of a
    // whole answer); -1 until known. The listed size is a hint for the bar only.
    qint64 total = -1, hint = -1, received = 0;
    // The last fraction given to the delegate; -1 so the first report always passes.
    double reported = -1;
    // For example, total -1 and hint 500 give 500; once an answer tells a total, the hint no
    // longer counts.
    qint64 expected() const { return total >= 0 ? total : hint; }
};

// `offset` counts the bytes already accepted by the service; `sessionId` stays empty until an
// upload session has been started.
struct DropboxClient::Upload {
    QString remotePath, source, parentRev;
    qint64 size = 0, offset = 0;
    QString sessionId;
    double reported = -1;
};

DropboxClient::DropboxClient(DropboxSession* session, QObject* parent)
    : QObject(parent), m_session(session) {}

// Stopping the transfers here keeps any of them from calling back into a client that is going
// away.
DropboxClient::~DropboxClient() {
    cancelAll();
}

// Works on a copy and empties the member set first, so the set is never changed while it is
// walked.
void DropboxClient::cancelAll() {
    const auto transfers = m_transfers;
    m_transfers.clear();
    for (HttpTransfer* transfer : transfers) {
        // Going, a transfer stops and reports nothing.
        delete transfer;
        // Balances the noteRequestStarted in sendWith for a transfer that will never reach
        // finished.
        DropboxSession::noteRequestStopped();
    }
}

QByteArray DropboxClient::headerArg(const QJsonObject& arg) {
    const QString json = QString::fromUtf8(QJsonDocument(arg).toJson(QJsonDocument::Compact));
    QByteArray out;
    out.reserve(json.size());
    for (const QChar c : json) {
        if (c.unicode() < 0x7f)
            out += char(c.unicode());
        else
            out += QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0')).toLatin1();
    }
    return out;
}

// Drops trailing slashes and adds a leading one: "Docs/" gives "/Docs", while both "/" and "" give
// "", the root as the API writes it.
QString DropboxClient::apiPath(const QString& path) {
    QString p = path;
    while (p.endsWith(QLatin1Char('/')))
        p.chop(1);
    if (!p.isEmpty() && !p.startsWith(QLatin1Char('/')))
        p.prepend(QLatin1Char('/'));
    return p;
}

// --- Requests ---

void DropboxClient::send(const std::shared_ptr<Call>& call) {
    // Even this failure reaches `done` through a queued call, as every other answer does.
    if (!m_session) {
        fail(call, tr("No Dropbox account is linked."));
        return;
    }
    // The first linked account is used; an empty id when there is none.
    const QString uid = m_session->userIds().value(0);
    // Credentials are read on every send, so a call sent again after a refresh carries the new
    // token.
    m_session->withCredentials(
        uid, this, [this, call](std::optional<DropboxCredentials> creds, const QString&) {
            // Nothing is sent without a token: either no account, or its token cannot be read.
            if (!creds) {
                fail(call, m_session && m_session->isLinked()
                               ? tr("The Dropbox sign-in could not be read from the credential store.")
                               : tr("No Dropbox account is linked."));
                return;
            }
            sendWith(call, *creds);
        });
}

// Queued so that `done` never runs inside the caller's own call; the result passed is empty.
void DropboxClient::fail(const std::shared_ptr<Call>& call, const QString& reason) {
    DropboxError error;
    error.message = call->what + QLatin1Char(' ') + reason;
    QMetaObject::invokeMethod(
        this, [call, error] { call->done(HttpResult(), &error); }, Qt::QueuedConnection);
}

void DropboxClient::sendWith(const std::shared_ptr<Call>& call, const DropboxCredentials& creds) {
    if (!m_session)
        return;
    auto* transfer = new HttpTransfer(this);
    HttpRequest& request = transfer->request;
    request.method = "POST";
    // An endpoint starting with "/" replaces the base's whole path, keeping its scheme and host.
    request.url =
        (call->contentHost ? m_session->contentBase : m_session->apiBase).resolved(QUrl(call->endpoint));
    request.headers = {{"Authorization", "Bearer " + creds.accessToken.toUtf8()},
                       {"User-Agent", DropboxSession::userAgent()}};
    if (!call->arg.isEmpty())
        request.headers.emplaceBack("Dropbox-API-Arg", call->arg);
    // The call's own headers, such as a Range, come after the fixed ones.
    request.headers.append(call->headers);
    if (!call->contentHost) {
        request.headers.emplaceBack("Content-Type", "application/json");
        request.addBody(call->json);
    } else {
        // The content host takes only octet streams; an empty body needs the type too.
        request.headers.emplaceBack("Content-Type", "application/octet-stream");
    }
    // Runs last and again on every send, so a resend gets its body file or write target afresh.
    if (call->prepare)
        call->prepare(request);
    // The transfer is captured so that finished can drop it from m_transfers.
    transfer->onFinished = [this, call, transfer](const HttpResult& result) {
        finished(call, transfer, result);
    };
    // Counted before the start; finished or cancelAll counts the stop.
    DropboxSession::noteRequestStarted();
    m_transfers.insert(transfer);
    if (call->started)
        call->started(transfer);
    transfer->start();
}

// Runs from the transfer's own callback, hence deleteLater rather than delete.
void DropboxClient::finished(const std::shared_ptr<Call>& call, HttpTransfer* transfer,
                             const HttpResult& result) {
    m_transfers.remove(transfer);
    transfer->deleteLater();
    DropboxSession::noteRequestStopped();
    const int status = result.status;
    if (result.ok()) {
        call->done(result, nullptr);
        return;
    }
    // A transfer's own message means no usable answer or a local file failure; an unreachable
    // service gets the same wording as status 0.
    if (!result.message.isEmpty()) {
        // Cut short, never answered, or a local file failed: the transfer's own reason.
        DropboxError error;
        error.status = status;
        error.message =
            call->what + QLatin1Char(' ') +
            (result.failure == HttpFailure::Unreachable ? reasonFor(0, QString()) : result.message);
        call->done(result, &error);
        return;
    }
    const QByteArray& body = result.body;
    // Tags are looked for only when an answer came.
    const QString tag = status ? errorTag(body) : QString();
    const QString uid = m_session ? m_session->userIds().value(0) : QString();
    if (status == 401 && m_session) {
        // Only an expired token is renewed; the flag keeps a second 401 after the resend from
        // looping. On success the whole send runs again, credentials and prepare included.
        if (!call->renewed && tag.startsWith(QLatin1String("expired_access_token"))) {
            call->renewed = true;
            m_session->refreshAccessToken(uid, this, [this, call, uid](bool ok) {
                if (ok) {
                    send(call);
                    return;
                }
                // A refresh that failed reads as an expired token, with an empty result.
                const DropboxError error = makeError(call->what, 401, QStringLiteral("expired_access_token"));
                call->done(HttpResult(), &error);
                if (m_session)
                    m_session->reportAuthorizationFailure(uid);
            });
            return;
        }
        // Any other 401, such as a revoked token, goes straight back with no retry.
        const DropboxError error = makeError(call->what, 401, tag);
        call->done(result, &error);
        if (m_session)
            m_session->reportAuthorizationFailure(uid);
        return;
    }
    const DropboxError error = makeError(call->what, status, tag);
    call->done(result, &error);
}

// --- Listing ---

void DropboxClient::loadMetadata(const QString& path) {
    auto listing = std::make_shared<Listing>();
    // The folder keeps "/" for the root, so entryFrom builds "/name", while apiPath sends "" to
    // the service.
    listing->folder.path = apiPath(path).isEmpty() ? QStringLiteral("/") : apiPath(path);
    listing->folder.isDirectory = true;
    listPage(listing, QString(), false);
}

// An empty cursor asks for the first page with list_folder; every later page goes to
// list_folder/continue with the cursor the page before returned.
void DropboxClient::listPage(const std::shared_ptr<Listing>& listing, const QString& cursor, bool restarted) {
    DropboxEntry* folder = &listing->folder;
    auto call = std::make_shared<Call>();
    call->what = tr("The Dropbox folder could not be listed.");
    if (cursor.isEmpty()) {
        call->endpoint = QStringLiteral("/2/files/list_folder");
        call->json = QJsonDocument(QJsonObject{{QStringLiteral("path"), apiPath(folder->path)},
                                               {QStringLiteral("recursive"), false},
                                               {QStringLiteral("include_deleted"), false}})
                         .toJson(QJsonDocument::Compact);
    } else {
        call->endpoint = QStringLiteral("/2/files/list_folder/continue");
        call->json =
            QJsonDocument(QJsonObject{{QStringLiteral("cursor"), cursor}}).toJson(QJsonDocument::Compact);
    }
    // Copied so that the closure stored in `call` does not hold `call` itself.
    const QString what = call->what;
    call->done = [this, listing, restarted, what](const HttpResult& result, const DropboxError* error) {
        DropboxEntry& folder = listing->folder;
        if (error) {
            // A cursor the service no longer knows: list the folder again from the start, once.
            if (error->status == 409 && error->tag == QLatin1String("reset") && !restarted) {
                folder.contents.clear();
                listing->cursors.clear();
                listPage(listing, QString(), true);
                return;
            }
            if (m_delegate)
                m_delegate->clientLoadMetadataFailed(this, *error);
            return;
        }
        ++listing->pages;
        const QJsonObject page = QJsonDocument::fromJson(result.body).object();
        for (const QJsonValue& v : page.value(QStringLiteral("entries")).toArray()) {
            const QJsonObject o = v.toObject();
            const QString tag = o.value(QStringLiteral(".tag")).toString();
            // Other tags, such as deleted entries, are skipped.
            if (tag == QLatin1String("file") || tag == QLatin1String("folder"))
                folder.contents.append(entryFrom(o, folder.path));
        }
        const QString next = page.value(QStringLiteral("cursor")).toString();
        // A page that says "more" but gives no cursor ends the listing as complete.
        if (page.value(QStringLiteral("has_more")).toBool() && !next.isEmpty()) {
            // A service that keeps answering "more" (or hands back a cursor again) is not
            // followed on.
            if (listing->cursors.contains(next) || listing->pages >= maxListingPages ||
                folder.contents.size() >= maxListingEntries) {
                DropboxError stopped;
                stopped.status = result.status;
                stopped.message = what + QLatin1Char(' ') +
                                  listingStoppedMessage(folder.contents.size(), maxListingEntries);
                if (m_delegate)
                    m_delegate->clientLoadMetadataFailed(this, stopped);
                return;
            }
            listing->cursors.insert(next);
            listPage(listing, next, restarted);
            return;
        }
        // The delegate gets the folder only once, after its last page.
        if (m_delegate)
            m_delegate->clientLoadedMetadata(this, folder);
    };
    send(call);
}

// --- Download ---

void DropboxClient::loadFile(const QString& path, const QString& destinationPath) {
    auto download = std::make_shared<Download>();
    download->remote = apiPath(path);
    download->destination = destinationPath;
    // The target's name, used in every message of this download.
    const QString name = fnd::FileOps::lastPathComponent(destinationPath);
    const QString what = tr("\u201c%1\u201d could not be downloaded.").arg(name);
    const auto failLater = [this, download, what](const QString& reason) {
        DropboxError error;
        error.message = what + QLatin1Char(' ') + reason;
        QMetaObject::invokeMethod(
            this, [this, download, error] { downloadDone(download, &error); }, Qt::QueuedConnection);
    };
    // A folder at the target fails through a queued call, like any other answer.
    if (fnd::FileOps::isDirectory(destinationPath)) {
        failLater(tr("A folder with this name is already there."));
        return;
    }
    // The bytes gather beside the target, so the final move never crosses file systems.
    const QString folder = fnd::FileOps::deletingLastPathComponent(destinationPath);
    download->temp = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/.") + name +
                                                      QStringLiteral(".XXXXXX.part"));
    if (!download->temp->open()) {
        failLater(tr("The chosen folder cannot be written to."));
        return;
    }

    download->what = what;
    // The first piece starts at byte 0 with no revision yet.
    loadPiece(download);
}

void DropboxClient::loadPiece(const std::shared_ptr<Download>& download) {
    // The file comes in ranges of one revision, each written straight into the temporary
    // file; what the answers carry decides when it is whole, never what the listing said.
    auto call = std::make_shared<Call>();
    call->contentHost = true;
    call->endpoint = QStringLiteral("/2/files/download");
    // Once the first answer has named a revision, later pieces ask for "rev:" plus it, so a file
    // changed on the service meanwhile cannot be mixed into one download.
    const QString path = download->rev.isEmpty() ? download->remote : QStringLiteral("rev:") + download->rev;
    call->arg = headerArg(QJsonObject{{QStringLiteral("path"), path}});
    const qint64 start = download->received;
    // Ranges are inclusive. Clamped to a known total: with total 10, start 8 and a piece size of
    // 4, last 11 becomes 9.
    qint64 last = start + downloadPieceSize - 1;
    if (download->total >= 0)
        last = std::min(last, download->total - 1);
    call->headers.append({"Range", "bytes=" + QByteArray::number(start) + '-' + QByteArray::number(last)});
    call->what = download->what;
    // A piece sent again (after a renewed token) starts where it started before.
    call->prepare = [download, start](HttpRequest& request) {
        // The answer is written through the temporary file's handle at `start`, so a resend
        // overwrites the same bytes.
        request.writeInto = int(download->temp->handle());
        request.writeOffset = start;
    };
    const auto report = [this, download](qint64 received) {
        const qint64 expected = download->expected();
        // Nothing is reported while the length is unknown; after that only steps of 0.001 or more,
        // plus the first reach of 1.0.
        if (expected <= 0 || !m_delegate)
            return;
        const double fraction = std::min(1.0, double(received) / double(expected));
        if (fraction - download->reported >= 0.001 || (fraction >= 1.0 && download->reported < 1.0)) {
            download->reported = fraction;
            m_delegate->clientLoadProgress(this, fraction, download->destination);
        }
    };
    // The range the answer says it carries (206), or the whole file (200 to the first ask).
    auto range = std::make_shared<std::optional<ContentRange>>();
    call->started = [download, report, start, range](HttpTransfer* transfer) {
        transfer->onHead = [download, start, range](int status, const HttpHeaders& headers) {
            HttpResult head;
            head.headers = headers;
            if (status == 206)
                *range = ContentRange::parse(head.header("content-range"));
            else if (status == 200 && start == 0)
                *range = ContentRange{0, -1,
                                      head.header("content-length").isEmpty()
                                          ? -1
                                          : head.header("content-length").toLongLong()};
            // The dropbox-api-result header carries the file's metadata as JSON: the revision is
            // kept from the first answer only, the size as a hint.
            const QJsonObject result = QJsonDocument::fromJson(head.header("dropbox-api-result")).object();
            const QString rev = result.value(QStringLiteral("rev")).toString();
            if (download->rev.isEmpty() && isRevision(rev))
                download->rev = rev;
            if (const auto size = jsonCount(result.value(QStringLiteral("size"))))
                download->hint = *size;
            // A range's total overrides the hint from here on.
            if (*range && (*range)->total >= 0)
                download->total = (*range)->total;
        };
        transfer->onProgress = [report, start, range](const HttpProgress& progress) {
            // Progress counts only while the answer starts where it was asked to.
            if (*range && (*range)->first == start)
                report(start + progress.received);
        };
    };
    call->done = [this, download, report, start, range](const HttpResult& result, const DropboxError* error) {
        const auto fail = [this, download](const QString& reason) {
            DropboxError local;
            local.message = download->what + QLatin1Char(' ') + reason;
            downloadDone(download, &local);
        };
        // An empty file has no range to give: the first ask is out of range. So is the ask
        // after a last range of a length the server did not tell.
        if (error && error->status == 416) {
            const QByteArray unsatisfied = result.header("content-range").trimmed();
            const bool empty = start == 0 && (unsatisfied == "bytes */0" || unsatisfied.isEmpty());
            if (empty ||
                (start > 0 && download->total < 0 && unsatisfied == "bytes */" + QByteArray::number(start))) {
                download->total = start;
                downloadDone(download, nullptr);
                return;
            }
        }
        if (error) {
            downloadDone(download, error);
            return;
        }
        const int status = result.status;
        const bool whole = status == 200 && start == 0;
        // Anything but a whole first answer must be a 206 whose range starts at the asked offset.
        if (!whole && (status != 206 || !*range || (*range)->first != start)) {
            fail(tr("Dropbox sent a part of the file that was not asked for."));
            return;
        }
        // The transfer has checked the answer's own length; a range must be as long as it says.
        if (!whole && result.saved != (*range)->last - (*range)->first + 1) {
            fail(tr("The transfer was cut short."));
            return;
        }
        download->received = start + result.saved;
        if (whole)
            download->total = download->received;
        report(download->received);
        // With a known total, more follows while bytes are missing. Without one, a full piece
        // suggests more: with a piece size of 8, a range 0-7 asks again, a range 8-10 ends it.
        const bool more = download->total >= 0 ? download->received < download->total
                                               : (*range)->last - start + 1 >= downloadPieceSize;
        // A piece that saved nothing ends the download, so it can never ask for the same offset
        // forever.
        if (more && result.saved > 0) {
            loadPiece(download);
            return;
        }
        download->total = download->received;
        downloadDone(download, nullptr);
    };
    send(call);
}

void DropboxClient::downloadDone(const std::shared_ptr<Download>& download, const DropboxError* error) {
    // Copied, so a failed move can set its own message on it.
    DropboxError failure = error ? *error : DropboxError();
    if (!error) {
        const QString what = tr("\u201c%1\u201d could not be saved.")
                                 .arg(fnd::FileOps::lastPathComponent(download->destination));
        // Asking for the name gives an unnamed temporary file its name in the folder first.
        const QString named = download->temp->fileName();
        download->temp->close();
        // A folder that appeared meanwhile is never replaced; a file is, in one step.
        download->temp->setAutoRemove(false);
        const QString reason = HttpTransfer::moveIntoPlace(named, download->destination);
        if (!reason.isEmpty())
            failure.message = what + QLatin1Char(' ') + reason;
    }
    // Closes and releases the temporary file on every path.
    download->temp.reset();
    if (!m_delegate)
        return;
    if (failure.message.isEmpty())
        m_delegate->clientLoadedFile(this, download->destination);
    else
        m_delegate->clientLoadFileFailed(this, failure);
}

// --- Upload ---

void DropboxClient::uploadFile(const QString& filename, const QString& toPath, const QString& parentRev,
                               const QString& sourcePath) {
    auto upload = std::make_shared<Upload>();
    // A root of "" gives "/name"; any other folder gives "/folder/name".
    upload->remotePath = apiPath(toPath) + QLatin1Char('/') + filename;
    upload->source = sourcePath;
    upload->parentRev = parentRev;
    const QFileInfo info(sourcePath);
    upload->size = info.size();
    // Checked after reading the size, so a missing file fails here rather than uploading zero
    // bytes; the failure is queued like any answer.
    if (!info.isFile() || !info.isReadable() || filename.isEmpty() || filename.contains(QLatin1Char('/'))) {
        DropboxError error;
        error.message = tr("\u201c%1\u201d could not be uploaded.").arg(filename) + QLatin1Char(' ') +
                        tr("The file could not be read.");
        QMetaObject::invokeMethod(
            this,
            [this, error] {
                if (m_delegate)
                    m_delegate->clientUploadFileFailed(this, error);
            },
            Qt::QueuedConnection);
        return;
    }
    uploadStep(upload);
}

void DropboxClient::uploadStep(const std::shared_ptr<Upload>& upload) {
    // Files up to singleUploadLimit go in one upload request; larger ones start a session, append
    // chunks and finish. With a size of 25 and a chunk size of 10: start 0-9, append 10-19, finish
    // 20-24. A starting step is never the last, so finish always follows start, even with no bytes
    // left.
    const bool single = upload->size <= singleUploadLimit;
    const qint64 left = upload->size - upload->offset;
    const qint64 chunk = single ? upload->size : std::min(uploadChunkSize, left);
    const bool starting = !single && upload->sessionId.isEmpty();
    const bool last = single || (!starting && left <= uploadChunkSize);

    // Autorename keeps an existing item; a parent revision turns the commit into an update of that
    // revision.
    QJsonObject commit{{QStringLiteral("path"), upload->remotePath},
                       {QStringLiteral("autorename"), true},
                       {QStringLiteral("mute"), false}};
    if (upload->parentRev.isEmpty())
        commit.insert(QStringLiteral("mode"), QStringLiteral("add"));
    else
        commit.insert(QStringLiteral("mode"), QJsonObject{{QStringLiteral(".tag"), QStringLiteral("update")},
                                                          {QStringLiteral("update"), upload->parentRev}});
    // The offset is a JSON number, hence the double.
    const QJsonObject cursor{{QStringLiteral("session_id"), upload->sessionId},
                             {QStringLiteral("offset"), double(upload->offset)}};

    auto call = std::make_shared<Call>();
    call->contentHost = true;
    call->what =
        tr("\u201c%1\u201d could not be uploaded.").arg(fnd::FileOps::lastPathComponent(upload->remotePath));
    if (single) {
        call->endpoint = QStringLiteral("/2/files/upload");
        call->arg = headerArg(commit);
    } else if (starting) {
        call->endpoint = QStringLiteral("/2/files/upload_session/start");
        call->arg = headerArg(QJsonObject{{QStringLiteral("close"), false}});
    } else if (!last) {
        call->endpoint = QStringLiteral("/2/files/upload_session/append_v2");
        call->arg =
            headerArg(QJsonObject{{QStringLiteral("cursor"), cursor}, {QStringLiteral("close"), false}});
    } else {
        call->endpoint = QStringLiteral("/2/files/upload_session/finish");
        call->arg =
            headerArg(QJsonObject{{QStringLiteral("cursor"), cursor}, {QStringLiteral("commit"), commit}});
    }
    const QString source = upload->source;
    const qint64 offset = upload->offset;
    // The values are copied, so a resend reads the same slice of the source.
    call->prepare = [source, offset, chunk](HttpRequest& request) {
        request.addBodyFile(source, offset, chunk);
    };
    call->started = [this, upload, offset](HttpTransfer* transfer) {
        // The fraction covers the whole file, counting the chunks already sent.
        transfer->onProgress = [this, upload, offset](const HttpProgress& progress) {
            if (!m_delegate || upload->size <= 0)
                return;
            const double fraction = std::min(1.0, double(offset + progress.sent) / double(upload->size));
            if (fraction - upload->reported < 0.001 && !(fraction >= 1.0 && upload->reported < 1.0))
                return;
            upload->reported = fraction;
            m_delegate->clientUploadProgress(this, fraction, upload->remotePath, upload->source);
        };
    };
    call->done = [this, upload, starting, last, chunk](const HttpResult& result, const DropboxError* error) {
        if (error) {
            if (m_delegate)
                m_delegate->clientUploadFileFailed(this, *error);
            return;
        }
        const QJsonObject answer = QJsonDocument::fromJson(result.body).object();
        if (starting) {
            // A start answer without a session id fails as a service error, since no later chunk
            // could name its session.
            upload->sessionId = answer.value(QStringLiteral("session_id")).toString();
            if (upload->sessionId.isEmpty()) {
                DropboxError broken = makeError(tr("\u201c%1\u201d could not be uploaded.")
                                                    .arg(fnd::FileOps::lastPathComponent(upload->remotePath)),
                                                502, QString());
                if (m_delegate)
                    m_delegate->clientUploadFileFailed(this, broken);
                return;
            }
        }
        // Advances even for the starting request, whose chunk was sent with it.
        upload->offset += chunk;
        if (!last) {
            uploadStep(upload);
            return;
        }
        // Makes sure the delegate sees 1.0 once, even when the throttled reports stopped short.
        if (m_delegate && upload->reported < 1.0) {
            upload->reported = 1.0;
            m_delegate->clientUploadProgress(this, 1.0, upload->remotePath, upload->source);
        }
        // The answer of upload or finish describes the new file; its path, possibly changed by
        // autorename, is preferred over the one asked for.
        DropboxEntry entry = entryFrom(answer, fnd::FileOps::deletingLastPathComponent(upload->remotePath));
        if (m_delegate)
            m_delegate->clientUploadedFile(this, entry.path.isEmpty() ? upload->remotePath : entry.path,
                                           upload->source, entry);
    };
    send(call);
}
