#pragma once
#include <QString>
#include <QStringList>

namespace preview {

// Where the previewer gets its items: how many there are and the file at each index.
// Asked again whenever the previewer pages, so the list may change between turns.
class PreviewDataSource {
  public:
    virtual ~PreviewDataSource() = default;
    virtual int numberOfPreviewItems() const = 0;
    virtual QString previewItemPath(int index) const = 0;
};

// A fixed list of file paths.
class ListPreviewDataSource : public PreviewDataSource {
  public:
    explicit ListPreviewDataSource(QStringList paths = {}) : paths(std::move(paths)) {}
    int numberOfPreviewItems() const override { return int(paths.size()); }
    QString previewItemPath(int index) const override { return paths.value(index); }

    QStringList paths;
};

} // namespace preview
