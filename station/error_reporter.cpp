/*
 * Shows an error in the standard error box and also prints it to standard error. `showing_` keeps
 * a second box from opening while one is already up; the suppressed error is still printed.
 */
#include "station/error_reporter.h"

#include <cstdio>

#include "station/dialogs.h"
#include "station/ui_text.h"

QString TErrorReporter::BoxText(const QString& message) {
    // Compares by character code: "Нет связи" becomes "Нет связи.", while text ending in '.', '!'
    // or ')' (codes not above '.') is left as it is.
    if (!message.isEmpty() && message.back() > QChar('.')) return message + '.';
    return message;
}

void TErrorReporter::Show(const QString& message) {
    QString text = BoxText(message);
    // Also on standard error, for whoever runs the station from a terminal or a service.
    std::fprintf(stderr, "talvo: %s\n", text.toUtf8().constData());
    // A re-entrant call, for example from inside the box's own event loop, stops here after
    // printing.
    if (showing_) return;
    showing_ = true;
    try {
        dialogs_.StandardErrorBox(text);
    } catch (...) {
        // The flag is cleared before rethrowing, so a box that fails, such as one raising
        // `EDialogsClosed`, does not silence every later error.
        showing_ = false;
        throw;
    }
    showing_ = false;
}

void TErrorReporter::Show(const std::exception& error) {
    Show(MessageText(error.what()));
}

void TErrorReporter::Guard(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        Show(e);
    }
}
