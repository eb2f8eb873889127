#pragma once
// The modal dialogs the station shows, behind an interface so that tests can answer them.
// Texts are Unicode here; the domain's Windows-1251 texts are converted by the caller.

#include <QString>
#include <optional>
#include <stdexcept>

// A question that cannot be answered because the station is closing.
class EDialogsClosed : public std::runtime_error {
  public:
    EDialogsClosed() : std::runtime_error("The station is closing") {}
};

class TDialogs {
  public:
    virtual ~TDialogs() = default;

    // Error box with OK and Cancel; which one is pressed does not matter.
    virtual void ErrorBox(const QString& caption, const QString& text) = 0;
    // Warning box with one OK button.
    virtual void WarningBox(const QString& caption, const QString& text) = 0;
    // Information message with one OK button.
    virtual void InformationBox(const QString& text) = 0;
    // Plain message box captioned with the program's title, one OK button.
    virtual void MessageBox(const QString& text) = 0;
    // The application's standard error box: the program's title, an error icon, one OK button.
    virtual void StandardErrorBox(const QString& text) = 0;
    // A question with OK and Cancel; true for OK. Closing the box is Cancel.
    virtual bool Confirm(const QString& caption, const QString& text) = 0;
    // Text query: an entry of at most 255 characters prefilled with `initial`; the entered text
    // after OK, nothing after Cancel. `masked` hides what is typed (passwords).
    virtual std::optional<QString> Query(const QString& caption, const QString& prompt,
                                         const QString& initial, bool masked = false) = 0;
    // The file to read; nothing after Cancel.
    virtual std::optional<QString> OpenFileName(const QString& caption, const QString& filter) = 0;
    // The file to save to, starting from `suggested`; nothing after Cancel.
    virtual std::optional<QString> SaveFileName(const QString& caption, const QString& suggested,
                                                const QString& filter) = 0;
};

// The program's title, the caption of its own message boxes.
inline const QString kProgramTitle = QStringLiteral("Talvo");
