// TStation: what the window's keys do beyond its buttons (key_actions.h): a length typed into
// Panel3, and homing and exit asked before they act.

#include "station/dialogs.h"
#include "station/operator_view.h"
#include "station/station.h"
#include "station/ui_text.h"
#include "text/numtext.h"

// Builds the typed length in entry_ and shows it on Panel3. The first key saves Panel3's caption
// so that CancelEntry can put it back. Both ',' and '.' become kDecimalSeparator. A second
// separator is dropped, and so is any key once 12 characters are in. A leading separator gets "0"
// first, so '.' then '5' shows "0", the separator, then "5".
void TStation::TypeKey(QChar c) {
    OperatorAction([this, c] {
        if (!entry_) {
            entryBefore_ = view_.Panel3Caption();
            entry_ = QString();
        }
        const bool separator = c == ',' || c == '.';
        if (separator && entry_->contains(QChar(kDecimalSeparator))) return;
        if (entry_->size() >= 12) return;
        if (separator && entry_->isEmpty()) *entry_ = QStringLiteral("0");
        *entry_ += separator ? QChar(kDecimalSeparator) : c;
        view_.SetPanel3Caption(ToCp1251(*entry_));
    });
}

// Removes the last typed character. Erasing down to nothing keeps entry_ and the saved caption, so
// CancelEntry still restores the old caption.
void TStation::EraseKey() {
    OperatorAction([this] {
        if (!entry_ || entry_->isEmpty()) return;
        entry_->chop(1);
        view_.SetPanel3Caption(ToCp1251(*entry_));
    });
}

void TStation::CancelEntry() {
    OperatorAction([this] {
        if (!entry_) return;
        entry_.reset();
        view_.SetPanel3Caption(entryBefore_);
    });
}

// Homing runs through SpeedButton6Click only after the operator confirms. ExitAsked asks the same
// way before SpeedButton7Click.
void TStation::HomeAsked() {
    OperatorAction([this] {
        if (dialogs_.Confirm(kProgramTitle, QStringLiteral("Выполнить обнуление?")))
            SpeedButton6Click();
    });
}

void TStation::ExitAsked() {
    OperatorAction([this] {
        if (dialogs_.Confirm(kProgramTitle, QStringLiteral("Закрыть программу?")))
            SpeedButton7Click();
    });
}
