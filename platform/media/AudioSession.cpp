/*
 * Forwards session calls to the current backend and records the category and active state only
 * when the backend reports no error, so a failed call leaves the remembered values unchanged.
 */
#include "media/AudioSession.h"

namespace media {

AudioSession& AudioSession::sharedInstance() {
    static AudioSession session;
    return session;
}

std::optional<AudioSessionError> AudioSession::setCategory(AudioSessionCategory category) {
    if (auto error = AudioBackend::current().setCategory(category))
        return error;
    m_category = category;
    return std::nullopt;
}

std::optional<AudioSessionError> AudioSession::setActive(bool active) {
    if (auto error = AudioBackend::current().setActive(active))
        return error;
    m_active = active;
    return std::nullopt;
}

bool AudioSession::isInputAvailable() const {
    return AudioBackend::current().isInputAvailable();
}

} // namespace media
