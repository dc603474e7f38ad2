#pragma once
#include <QColor>
#include <QFont>
#include <QLatin1StringView>
#include <QString>

// The application's colours and fonts, and the only place that spells a colour. The theme
// colours are six-digit texts made into colours by `Utility::getColor`.
class ThemePalette {
  public:
    // Tint of navigation bars, toolbars and segmented controls; the download progress bar.
    static constexpr QLatin1StringView kTint{"5193ce"};
    // File-name labels.
    static constexpr QLatin1StringView kFileNameText{"3f444b"};
    // Section-header titles of file lists and the panel buttons' titles.
    static constexpr QLatin1StringView kSectionHeader{"3c619c"};
    // Background of the password screens.
    static constexpr QLatin1StringView kPasswordScreen{"62ABE1"};

    static QColor tint();
    static QColor fileNameText();
    static QColor sectionHeader();
    static QColor passwordScreen();
    // Plain screen background, the image viewer's backdrop, the progress bar's text.
    static QColor background();
    static QColor viewerBackground();
    static QColor progressText();
    // Texts over the image viewer's pictures; its bottom toolbar's tint (the viewer's own
    // seven-digit text "0000000").
    static QColor overlayText();
    static QColor viewerToolbarTint();
    // The artwork colour of promoted application `index` (0 to 2) on the More Apps screen.
    static QColor promotedApp(int index);
    // The recorder's backdrop.
    static QColor recorderBackground();
    // The dimming behind a box laid over a screen (the PDF password box).
    static QColor dimming();

    // "Helvetica-Bold" 18 for file names and typed names, "Helvetica Neue" 12 for details,
    // "Helvetica-Bold" 15 for section counts.
    static QFont fileNameFont();
    static QFont detailFont();
    static QFont sectionHeaderFont();
    // The password field of the PDF password box.
    static QFont passwordFieldFont();
    // The bold face at a size of its own (titles, names, entry fields).
    static QFont boldFont(int pixelSize);
    // The security settings' header, the note editor's text.
    static QFont lockHeaderFont();
    static QFont noteTextFont();

    // A white rounded card (panels, the address card), `objectName` as its style selector.
    static QString cardStyleSheet(const QString& objectName, int radius, bool bordered = true);
    // The PDF password box's entry field.
    static QString passwordFieldStyleSheet();
    // A label with no background in the file-name colour (labels that are not toolkit labels).
    static QString fileNameLabelStyleSheet();
    static QString progressLabelStyleSheet();
    // The image viewer's counter: a translucent dark pill.
    static QString counterStyleSheet();
};
