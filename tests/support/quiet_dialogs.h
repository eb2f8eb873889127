#pragma once
// Dialogs that nobody answers, for programs that drive a station without a person: every box is
// passed to Note (which does nothing unless overridden), every question gets Cancel.

#include "station/dialogs.h"

class QuietDialogs : public TDialogs {
  public:
    void ErrorBox(const QString&, const QString& text) override { Note(text); }
    void WarningBox(const QString&, const QString& text) override { Note(text); }
    void InformationBox(const QString& text) override { Note(text); }
    void MessageBox(const QString& text) override { Note(text); }
    void StandardErrorBox(const QString& text) override { Note(text); }
    bool Confirm(const QString&, const QString& text) override {
        Note(text);
        return false;
    }
    std::optional<QString> Query(const QString&, const QString& prompt, const QString&,
                                 bool) override {
        Note(prompt);
        return std::nullopt;
    }
    std::optional<QString> OpenFileName(const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> SaveFileName(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }

  protected:
    virtual void Note(const QString&) {}
};
