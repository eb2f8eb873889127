#pragma once
// The real dialogs: Qt message boxes and input dialogs.

#include "station/dialogs.h"

class QWidget;

class TQtDialogs : public TDialogs {
  public:
    explicit TQtDialogs(QWidget* parent = nullptr) : parent_(parent) {}

    // The station is closing: the open dialogs are closed, later message boxes are skipped, and
    // a question (open or later) ends its operation with EDialogsClosed, so nothing the
    // operator did not confirm is stored on the way out.
    void CloseAll();

    void ErrorBox(const QString& caption, const QString& text) override;
    void WarningBox(const QString& caption, const QString& text) override;
    void InformationBox(const QString& text) override;
    void MessageBox(const QString& text) override;
    void StandardErrorBox(const QString& text) override;
    bool Confirm(const QString& caption, const QString& text) override;
    std::optional<QString> Query(const QString& caption, const QString& prompt,
                                 const QString& initial, bool masked) override;
    std::optional<QString> OpenFileName(const QString& caption, const QString& filter) override;
    std::optional<QString> SaveFileName(const QString& caption, const QString& suggested,
                                        const QString& filter) override;

  private:
    QWidget* parent_;
    bool closing_ = false;
};
