#pragma once
// The operator window's keys, wherever the focus is: what each one does. A numeric keypad works
// as a pendant: digits and the decimal comma type a length into Panel3, Enter sends it as OK
// does, the keypad's "-" and "+" nudge it by 0.5 (with Ctrl by 1.0); F2 homes (asked first, so
// no stray key homes the machine), F9 opens the settings, F10 exits (asked first); the arrow
// keys walk the profile list, each line passed over a choice. No widgets: key codes in, an
// action out.

#include <QString>
#include <Qt>

enum class TKeyAction {
    kNone,         // not the window's: the key goes where it would anyway
    kType,         // a digit or the decimal separator: typed into Panel3
    kErase,        // Backspace: the last character typed
    kCancelEntry,  // Esc: what was typed goes, Panel3 shows what it showed before
    kSend,         // Enter: the length in Panel3 goes out, as OK sends it
    kMinusHalf,
    kMinusOne,
    kPlusHalf,
    kPlusOne,
    kHome,      // asks, then homes
    kSettings,  // the password, then the settings window
    kExit,      // asks, then exits
    kLineUp,
    kLineDown,
};

TKeyAction ActionOfKey(int key, Qt::KeyboardModifiers modifiers, const QString& text);

// The key each button shows on itself ("F2", "Enter", "Num −", ...).
QString KeyOfAction(TKeyAction action);
