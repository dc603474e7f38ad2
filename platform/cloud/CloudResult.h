#pragma once
#include <QCoreApplication>
#include <QJsonValue>
#include <QString>
#include <optional>

// How a request to a cloud service ended: the answer's status, the bytes moved and, on a
// failure, why, in words for the user (never an address or a token) and by cause.
struct CloudResult {
    enum class Cause {
        None,          // it went through
        Refused,       // the service refused the account or the sign-in
        Unreachable,   // no answer came
        NotConfigured, // this build has no keys for the service
        Service,       // the service answered with an error, or with something unreadable
        LocalFile,     // a file here could not be read or written
        Cancelled,
    };

    Cause cause = Cause::None;
    int status = 0;   // the final answer's HTTP status; 0 when none came
    qint64 bytes = 0; // body bytes moved
    QString message;  // empty on success
    int code = 0;     // the client's own result code, where it has a table of them (Box)

    bool ok() const { return cause == Cause::None; }

    static CloudResult failure(Cause cause, const QString& message, int status = 0) {
        CloudResult result;
        result.cause = cause;
        result.message = message;
        result.status = status;
        return result;
    }
};

// A count or a size in a service's JSON: a whole number from 0 up that fits 64 bits, or
// none (a fraction, a negative or a huge number, or no number at all).
inline std::optional<qint64> jsonCount(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const qint64 n = value.toInteger(-1);
    if (n < 0)
        return std::nullopt;
    return n;
}

// Why a listing that asked for more was not followed on: the folder is larger than
// `maxEntries`, or the service kept answering "more" (the same page again, or without end).
inline QString listingStoppedMessage(qsizetype entries, int maxEntries) {
    if (entries >= maxEntries)
        return QCoreApplication::translate(
                   "CloudResult", "This folder has more than %L1 entries; the listing was stopped there.")
            .arg(maxEntries);
    return QCoreApplication::translate(
        "CloudResult", "The service kept sending more pages of this folder; the listing was stopped.");
}
