#pragma once
#include <QString>

namespace mail {

// Message bodies as the mail program is given them.
class MailText {
  public:
    // An HTML body as readable plain text: paragraphs and breaks as lines, entities decoded,
    // each link's address kept after its text ("text (address)"), or alone when they are
    // the same.
    static QString fromHtml(const QString& html);
};

} // namespace mail
