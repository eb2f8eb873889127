/*
 * Backs the station's dialogs with Qt's modal boxes, all parented to parent_. Once CloseAll sets
 * closing_, nothing clears it again. From then on, message boxes return without showing anything,
 * while questions and file pickers throw EDialogsClosed. Questions check the flag both before
 * opening and after their modal loop returns.
 */
#include "station/qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

void TQtDialogs::CloseAll() {
    closing_ = true;
    while (QWidget* modal = QApplication::activeModalWidget()) modal->close();
}

void TQtDialogs::ErrorBox(const QString& caption, const QString& text) {
    if (closing_) return;
    // The box offers Ok and Cancel, but the answer is not used.
    QMessageBox::critical(parent_, caption, text, QMessageBox::Ok | QMessageBox::Cancel);
}

void TQtDialogs::WarningBox(const QString& caption, const QString& text) {
    if (closing_) return;
    QMessageBox::warning(parent_, caption, text, QMessageBox::Ok);
}

void TQtDialogs::InformationBox(const QString& text) {
    if (closing_) return;
    QMessageBox::information(parent_, QStringLiteral("Information"), text, QMessageBox::Ok);
}

void TQtDialogs::MessageBox(const QString& text) {
    if (closing_) return;
    // A plain box with no icon, captioned with the program title.
    QMessageBox box(QMessageBox::NoIcon, kProgramTitle, text, QMessageBox::Ok, parent_);
    box.exec();
}

void TQtDialogs::StandardErrorBox(const QString& text) {
    if (closing_) return;
    QMessageBox::critical(parent_, kProgramTitle, text, QMessageBox::Ok);
}

bool TQtDialogs::Confirm(const QString& caption, const QString& text) {
    if (closing_) throw EDialogsClosed();
    const auto answer = QMessageBox::question(parent_, caption, text,
                                              QMessageBox::Ok | QMessageBox::Cancel,
                                              QMessageBox::Cancel);
    // A box closed by CloseAll returns as a refusal; the second check turns that into
    // EDialogsClosed so it is never taken as the operator's answer.
    if (closing_) throw EDialogsClosed();
    return answer == QMessageBox::Ok;
}

std::optional<QString> TQtDialogs::Query(const QString& caption, const QString& prompt,
                                         const QString& initial, bool masked) {
    if (closing_) throw EDialogsClosed();
    QInputDialog dialog(parent_);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setTextValue(initial);
    // The entry takes at most 255 characters, as the stored texts do.
    if (auto* edit = dialog.findChild<QLineEdit*>()) {
        edit->setMaxLength(255);
        edit->selectAll();
    }
    int result = dialog.exec();
    // Same check as in Confirm: a dialog closed by CloseAll must not pass as a cancel.
    if (closing_) throw EDialogsClosed();
    if (result != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

std::optional<QString> TQtDialogs::OpenFileName(const QString& caption, const QString& filter) {
    if (closing_) throw EDialogsClosed();
    const QString path = QFileDialog::getOpenFileName(parent_, caption, QString(), filter);
    // An empty path means the operator cancelled.
    if (path.isEmpty()) return std::nullopt;
    return path;
}

std::optional<QString> TQtDialogs::SaveFileName(const QString& caption, const QString& suggested,
                                                const QString& filter) {
    if (closing_) throw EDialogsClosed();
    const QString path = QFileDialog::getSaveFileName(parent_, caption, suggested, filter);
    if (path.isEmpty()) return std::nullopt;
    return path;
}
