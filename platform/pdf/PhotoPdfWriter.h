#pragma once
#include "pdf/PdfPhoto.h"

#include <QList>
#include <QSizeF>
#include <QString>

namespace pdf {

// Writes a document of one page per photo. JPEG data goes in unchanged; other pictures go in
// losslessly compressed. Safe to call from any thread.
class PhotoPdfWriter {
  public:
    struct Result {
        bool ok = false;
        QString error;
    };

    // Pages of `pageSize` points, each photo fitted (never enlarged) and centred; `creator`
    // is the document's creator entry. The file is written beside `path` and moved into place
    // when complete, replacing what was there; on failure `path` is as it was.
    static Result write(const QString& path, const QList<PdfPhoto>& photos, const QSizeF& pageSize,
                        const QString& creator);
};

} // namespace pdf
