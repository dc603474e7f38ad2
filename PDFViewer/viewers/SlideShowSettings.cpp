/*
 * Holds the fixed value lists of the slide show settings and the rules that turn stored texts into
 * display texts, transition types, seconds and the next slide index. The lists are built anew on
 * each call. The rules that need chance take their random source as a parameter, so fixed draws
 * can drive them.
 */
#include "viewers/SlideShowSettings.h"

QStringList SlideShowSettings::timeValues() {
    return {QStringLiteral("2 Seconds"),  QStringLiteral("3 Seconds"),  QStringLiteral("5 Seconds"),
            QStringLiteral("10 Seconds"), QStringLiteral("15 Seconds"), QStringLiteral("20 Seconds "),
            QStringLiteral("25 Seconds")};
}

QStringList SlideShowSettings::transitionValues() {
    return {QStringLiteral("cube"),    QStringLiteral("rippleEffect"), QStringLiteral("cameraIris"),
            QStringLiteral("flip"),    QStringLiteral("alignedFlip"),  QStringLiteral("rotate"),
            QStringLiteral("Curl Up"), QStringLiteral("Curl Down"),    QStringLiteral("Random")};
}

QStringList SlideShowSettings::transitionChoiceTexts() {
    return {QStringLiteral("Cube"),    QStringLiteral("Ripple"),       QStringLiteral("CameraIris"),
            QStringLiteral("Flip"),    QStringLiteral("Aligned Flip"), QStringLiteral("Rotate"),
            QStringLiteral("Curl Up"), QStringLiteral("Curl Down"),    QStringLiteral("Random")};
}

QString SlideShowSettings::transitionSettingsText(const QString& stored) {
    static const QStringList texts = {QStringLiteral("Cube"),        QStringLiteral("Ripple"),
                                      QStringLiteral("CameraIris"),  QStringLiteral("Flip"),
                                      QStringLiteral("AlignedFlip"), QStringLiteral("Rotate")};
    // Only the first six stored values have a display text here; "Curl Up", "Curl Down", "Random"
    // and any unknown value come back unchanged.
    const qsizetype row = transitionValues().indexOf(stored);
    return row >= 0 && row < texts.size() ? texts[row] : stored;
}

QString SlideShowSettings::transitionType(const QString& stored, const Random& random) {
    static const QStringList types = {QStringLiteral("cube"),        QStringLiteral("rippleEffect"),
                                      QStringLiteral("cameraIris"),  QStringLiteral("flip"),
                                      QStringLiteral("alignedFlip"), QStringLiteral("rotate"),
                                      QStringLiteral("pageCurl"),    QStringLiteral("pageUnCurl")};
    // With no random source the draw gives "cube"; otherwise any of the eight, both curls
    // included.
    if (stored == QLatin1String("Random"))
        return types[random ? random() % types.size() : 0];
    if (stored == QLatin1String("Curl Up"))
        return QStringLiteral("pageCurl");
    if (stored == QLatin1String("Curl Down"))
        return QStringLiteral("pageUnCurl");
    // A value already spelled as a type passes through; anything else, empty included, becomes
    // "cube".
    if (types.contains(stored))
        return stored;
    return QStringLiteral("cube");
}

double SlideShowSettings::interval(const QString& stored) {
    // "20 Seconds " gives "20"; without " Seconds", indexOf is -1 and left keeps the whole text.
    const QString number = stored.left(stored.indexOf(QLatin1String(" Seconds"))).trimmed();
    // The leading digits, as an integer reading of the text would take them.
    qsizetype digits = 0;
    while (digits < number.size() && number[digits].isDigit())
        ++digits;
    const int seconds = number.left(digits).toInt();
    // "0 Seconds", "abc" and an empty text all read 0 here and fall back to 2 seconds.
    return seconds > 0 ? seconds : 2.0;
}

std::optional<int> SlideShowSettings::nextIndex(int current, int count, bool shuffle, bool repeat,
                                                const Random& random) {
    if (count <= 0)
        return std::nullopt;
    // An out-of-range current is clamped first, so -3 of 5 counts as 0 and 9 of 5 counts as 4.
    current = qBound(0, current, count - 1);
    if (!shuffle) {
        if (current < count - 1)
            return current + 1;
        // At the last image, 4 of 5, repeat wraps to 0; without repeat the show ends.
        return repeat ? std::optional<int>(0) : std::nullopt;
    }
    if (count == 1)
        return current;
    // One draw among the others: never the current image, and always ends.
    const int drawn = int((random ? random() : 0) % quint32(count - 1));
    // With count 5 and current 2 the draw is 0 to 3, and a draw of 2 or 3 shifts to 3 or 4, so 2
    // is skipped.
    return drawn >= current ? drawn + 1 : drawn;
}
