#pragma once
#include <QString>

// Reading and writing one plain-text note. A note is UTF-8; a file that is not is read as
// Windows-1252 (what such notes are in practice) and said to be so, never decoded silently,
// so it cannot be changed and saved over by accident.
class TextNoteFile {
  public:
    struct ReadResult {
        enum class Status { Ok, Missing, NotUtf8, Unreadable };
        Status status = Status::Ok;
        QString text;  // Ok: the note; NotUtf8: the bytes read as Windows-1252
        QString error; // Unreadable: why, in words a user can read
    };
    struct WriteResult {
        bool ok = true;
        QString error;
    };

    static ReadResult read(const QString& path);
    // Replaces the file in one step: on failure the previous content stays.
    static WriteResult write(const QString& path, const QString& text);
};
