#pragma once
#include <QString>

namespace preview {

enum class PreviewKind { Pdf, Image, Text, Audio, Video, None };

// Which page shows a file. Decided by the lower-cased extension; a file without a known
// extension is shown as text when its content is plain text, otherwise it gets no preview.
// Markup (HTML, XML, SVG) counts as text: its source is shown, it is never rendered.
// Anything that is not a regular file (pipe, device, folder) gets no preview.
PreviewKind previewKindForPath(const QString& path);

} // namespace preview
