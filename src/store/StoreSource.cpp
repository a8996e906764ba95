#include "store/StoreSource.h"

#include <utility>

namespace tarnwick {

StoreSource StoreSource::Parse(std::string_view text) {
    // libpq accepts both spellings of the scheme.
    const bool server = text.starts_with("postgresql://") || text.starts_with("postgres://");
    return StoreSource(server ? Backend::Server : Backend::File, std::string(text));
}

StoreSource StoreSource::File(std::string path) {
    return StoreSource(Backend::File, std::move(path));
}

std::string StoreSource::Shown() const {
    if (!IsServer()) {
        return m_location;
    }
    std::string shown = m_location;
    // postgresql://user:secret@host/db
    const std::size_t authority = shown.find("://") + 3;
    const std::size_t at = shown.find('@', authority);
    const std::size_t slash = shown.find('/', authority);
    if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
        const std::size_t colon = shown.find(':', authority);
        if (colon != std::string::npos && colon < at) {
            shown.replace(colon + 1, at - colon - 1, "***");
        }
    }
    // ...?password=secret&...
    for (std::size_t key = shown.find("password="); key != std::string::npos;
         key = shown.find("password=", key + 1)) {
        if (key == 0 || (shown[key - 1] != '?' && shown[key - 1] != '&')) {
            continue;
        }
        const std::size_t value = key + 9;
        const std::size_t end = shown.find('&', value);
        shown.replace(value, (end == std::string::npos ? shown.size() : end) - value, "***");
    }
    return shown;
}

}  // namespace tarnwick
