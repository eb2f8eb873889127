/*
 * Splits a connection string into host, port and path. When the text is no recognised server form,
 * Host stays empty and Path keeps the whole text.
 */
#include "store/database_location.h"

namespace {

bool StartsWithDrive(std::string_view text) {
    if (text.size() < 2 || text[1] != ':') return false;
    const char drive = text[0];
    return (drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z');
}

}  // namespace

TDatabaseLocation ParseDatabaseLocation(std::string_view text, TPathStyle style) {
    TDatabaseLocation location;
    location.Path = text;
    std::string_view host = text;
    std::size_t colon;
    // The colon is searched for after the closing bracket, because an IPv6 address holds colons:
    // "[::1]/3050:/db" gives host ::1, port 3050, path /db.
    if (text.starts_with('[')) {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) return location;
        colon = text.find(':', close);
    } else {
        if (text.starts_with('/')) return location;  // an absolute path, colons and all
        // With the POSIX style, "C:\Talvo\MV.GDB" would instead split as host C.
        if (style == TPathStyle::kWindows && StartsWithDrive(text)) return location;
        colon = text.find(':');
    }
    // No colon, or a colon first or last, means no server form.
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) return location;
    host = text.substr(0, colon);
    std::string_view port;
    // A slash after any closing bracket separates the port; the path is not involved, since it
    // lies after the colon.
    if (const std::size_t slash = host.rfind('/');
        slash != std::string_view::npos && host.find(']', slash) == std::string_view::npos) {
        port = host.substr(slash + 1);
        host = host.substr(0, slash);
    }
    if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
    if (host.empty()) return location;
    location.Host = host;
    location.Port = port;
    location.Path = text.substr(colon + 1);
    return location;
}
