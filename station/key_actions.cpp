/*
 * Maps a key press on the operator window to a station action, and maps an action back to the key
 * name shown to the operator. Any Alt or Meta combination is ignored. Named keys are checked
 * first; otherwise a single digit, comma or full stop typed without Ctrl counts as typing.
 */
#include "station/key_actions.h"

TKeyAction ActionOfKey(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    const bool keypad = modifiers & Qt::KeypadModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    // Alt or Meta with any key gives no action, even Enter or F10.
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) return TKeyAction::kNone;
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return TKeyAction::kSend;
        case Qt::Key_Backspace:
            return TKeyAction::kErase;
        case Qt::Key_Escape:
            return TKeyAction::kCancelEntry;
        case Qt::Key_F2:
            return TKeyAction::kHome;
        case Qt::Key_F9:
            return TKeyAction::kSettings;
        case Qt::Key_F10:
            return TKeyAction::kExit;
        case Qt::Key_Up:
            return TKeyAction::kLineUp;
        case Qt::Key_Down:
            return TKeyAction::kLineDown;
        case Qt::Key_Minus:
            // Only the keypad minus steps the value: a half step alone, a whole step with Ctrl.
            // The minus on the main row does nothing.
            if (keypad) return ctrl ? TKeyAction::kMinusOne : TKeyAction::kMinusHalf;
            return TKeyAction::kNone;
        case Qt::Key_Plus:
            if (keypad) return ctrl ? TKeyAction::kPlusOne : TKeyAction::kPlusHalf;
            return TKeyAction::kNone;
        default:
            break;
    }
    // Ctrl with a character key gives no action, and text longer than one character, as from an
    // input method, is not typed.
    if (ctrl || text.size() != 1) return TKeyAction::kNone;
    const QChar c = text[0];
    if (c.isDigit() || c == ',' || c == '.') return TKeyAction::kType;
    return TKeyAction::kNone;
}

// Labels only the actions that have a key shown to the operator; any other action gives an empty
// string.
QString KeyOfAction(TKeyAction action) {
    switch (action) {
        case TKeyAction::kSend:
            return QStringLiteral("Enter");
        case TKeyAction::kMinusHalf:
            return QStringLiteral("Num −");
        case TKeyAction::kMinusOne:
            return QStringLiteral("Ctrl Num −");
        case TKeyAction::kPlusHalf:
            return QStringLiteral("Num +");
        case TKeyAction::kPlusOne:
            return QStringLiteral("Ctrl Num +");
        case TKeyAction::kHome:
            return QStringLiteral("F2");
        case TKeyAction::kSettings:
            return QStringLiteral("F9");
        case TKeyAction::kExit:
            return QStringLiteral("F10");
        default:
            return {};
    }
}
