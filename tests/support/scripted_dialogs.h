#pragma once
// Dialogs answered by the test: every call is recorded, queries take their answers from a queue
// (Cancel when it is empty), and a hook can act while a dialog is "open".

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "station/dialogs.h"

struct DialogCall {
    enum Kind {
        kError,
        kWarning,
        kInformation,
        kMessage,
        kStandardError,
        kConfirm,
        kQuery,
        kOpenFile,
        kSaveFile
    } kind;
    QString caption;
    QString text;          // the message, or the query's prompt
    QString initial = {};  // queries only
    bool masked = false;
};

class ScriptedDialogs : public TDialogs {
  public:
    std::vector<DialogCall> calls;
    std::deque<std::optional<QString>> answers;
    // Answers of the OK/Cancel questions, in order (Cancel when it is empty).
    std::deque<bool> confirmations;
    // Runs inside every dialog, as a person acting while the dialog is open would.
    std::function<void(const DialogCall&)> whileOpen;

    void ErrorBox(const QString& caption, const QString& text) override {
        Record({DialogCall::kError, caption, text, {}, false});
    }
    void WarningBox(const QString& caption, const QString& text) override {
        Record({DialogCall::kWarning, caption, text, {}, false});
    }
    void InformationBox(const QString& text) override {
        Record({DialogCall::kInformation, {}, text, {}, false});
    }
    void MessageBox(const QString& text) override {
        Record({DialogCall::kMessage, kProgramTitle, text, {}, false});
    }
    void StandardErrorBox(const QString& text) override {
        Record({DialogCall::kStandardError, kProgramTitle, text, {}, false});
    }
    bool Confirm(const QString& caption, const QString& text) override {
        Record({DialogCall::kConfirm, caption, text, {}, false});
        if (confirmations.empty()) return false;
        const bool ok = confirmations.front();
        confirmations.pop_front();
        return ok;
    }
    std::optional<QString> Query(const QString& caption, const QString& prompt,
                                 const QString& initial, bool masked) override {
        Record({DialogCall::kQuery, caption, prompt, initial, masked});
        return NextAnswer();
    }

    // Both file questions take their answers from the same queue as the queries.
    std::optional<QString> OpenFileName(const QString& caption, const QString&) override {
        Record({DialogCall::kOpenFile, caption, {}, {}, false});
        return NextAnswer();
    }
    std::optional<QString> SaveFileName(const QString& caption, const QString& suggested,
                                        const QString&) override {
        Record({DialogCall::kSaveFile, caption, {}, suggested, false});
        return NextAnswer();
    }

    std::vector<DialogCall> Of(DialogCall::Kind kind) const {
        std::vector<DialogCall> out;
        for (const auto& c : calls)
            if (c.kind == kind) out.push_back(c);
        return out;
    }

  private:
    void Record(const DialogCall& call) {
        calls.push_back(call);
        if (whileOpen) whileOpen(call);
    }
    // The next answer of the queue; none (Cancel) once it is empty.
    std::optional<QString> NextAnswer() {
        if (answers.empty()) return std::nullopt;
        std::optional<QString> answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }
};
