#pragma once
#include "common/Names.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The slide show's settings and the rules that read them. The keys and stored values are
// the fixed spellings ("20 Seconds " keeps its trailing blank).
class SlideShowSettings {
  public:
    using Random = std::function<quint32()>;

    static inline const QString kTime = Setting::slideshowTime;
    static inline const QString kTransition = Setting::Transition;
    static inline const QString kRepeat = Setting::Repeat;
    static inline const QString kShuffle = Setting::shuffle;

    static QStringList timeValues();
    static QStringList transitionValues();
    // Row texts of the choice list, in the order of transitionValues().
    static QStringList transitionChoiceTexts();
    // What the settings list shows for a stored transition.
    static QString transitionSettingsText(const QString& stored);
    // The layer transition type for a stored value; "Random" draws one of eight.
    static QString transitionType(const QString& stored, const Random& random);
    // Seconds between slides; a missing, empty, unreadable or non-positive value gives 2.
    static double interval(const QString& stored);
    // The index after `current` of `count` images, or none when the show ends there.
    // Shuffle never repeats the current image, except with a single image, which stays.
    static std::optional<int> nextIndex(int current, int count, bool shuffle, bool repeat,
                                        const Random& random);
};
