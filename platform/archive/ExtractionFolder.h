#pragma once
#include <QSet>
#include <QString>
#include <optional>

namespace arc {

// The folder an archive is extracted into. Hands out paths for normalised entry names and
// makes sure each lies inside: folders are made one level at a time, never through a link
// or a file, and every folder written into is checked to lie inside the root.
class ExtractionFolder {
  public:
    explicit ExtractionFolder(const QString& root) : m_root(root) {}
    const QString& root() const { return m_root; }

    // Makes root/relative (a normalised name) with its parents; nullopt with a reason.
    std::optional<QString> makeFolder(const QString& relative, QString* error = nullptr);
    // The path a file entry is written to, its parent folders made.
    std::optional<QString> fileTarget(const QString& relative, QString* error = nullptr);

  private:
    QString m_root;
    QSet<QString> m_checked; // folders already made and found inside the root
};

} // namespace arc
