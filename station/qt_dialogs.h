#pragma once
// The real dialogs: Qt message boxes and input dialogs.

#include "station/dialogs.h"

class QWidget;

class TQtDialogs : public TDialogs {
public:
    explicit TQtDialogs(QWidget* parent = nullptr) : parent_(parent) {}

    void ErrorBox(const QString& caption, const QString& text) override;
    void WarningBox(const QString& caption, const QString& text) override;
    void InformationBox(const QString& text) override;
    void MessageBox(const QString& text) override;
    void StandardErrorBox(const QString& text) override;
    std::optional<QString> Query(const QString& caption, const QString& prompt,
                                 const QString& initial, bool masked) override;

private:
    QWidget* parent_;
};
