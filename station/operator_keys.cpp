// TForm1: the window's keys. A scanner's burst becomes a scan; every other key does what
// key_actions.h says wherever the focus is, or goes to the control with the focus.

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "station/operator_window.h"

QWidget* TForm1::KeyTarget() {
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->window() == this ? focus : this;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // Each key of this window once, where it is first delivered: the control with the focus.
    if (event->type() != QEvent::KeyPress || replaying_ || QApplication::activeModalWidget() ||
        watched != KeyTarget() || KeyTarget()->window() != this)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const auto now = static_cast<std::uint32_t>(key->timestamp());
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    TScanDetector::Step step;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab)
        step = scans_.End(now);
    else if (plain && !key->isAutoRepeat() && key->text().size() == 1 && key->text()[0].isPrint())
        step = scans_.Character(key->text()[0], now);
    else
        step = scans_.Other();
    Follow(step, key);
    if (!step.pass) return true;
    // A key no scan took: the window's own, wherever the focus is, or the control's.
    return Act(key->key(), key->modifiers(), key->text());
}

void TForm1::Follow(const TScanDetector::Step& step, const QKeyEvent* key) {
    ReleaseHeld(step.release);
    if (step.hold && key) {
        heldKeys_.push_back({key->key(), key->modifiers(), key->text()});
        burstEnd_.start();
    }
    if (!step.scan) return;
    heldKeys_.clear();  // the scan's own keys: they act on nothing
    burstEnd_.stop();
    station.Scan(*step.scan);
}

void TForm1::ReleaseHeld(std::size_t count) {
    // A person's keys, handed on as they were typed.
    for (; count > 0 && !heldKeys_.empty(); --count) {
        const HeldKey held = heldKeys_.front();
        heldKeys_.pop_front();
        if (Act(held.key, held.modifiers, held.text)) continue;
        QKeyEvent press(QEvent::KeyPress, held.key, held.modifiers, held.text);
        replaying_ = true;
        QApplication::sendEvent(KeyTarget(), &press);
        replaying_ = false;
    }
}

bool TForm1::Act(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    const TKeyAction action = ActionOfKey(key, modifiers, text);
    QWidget* focus = QApplication::focusWidget();
    switch (action) {
        case TKeyAction::kNone:
            return false;
        case TKeyAction::kType:
        case TKeyAction::kErase:
        case TKeyAction::kCancelEntry:
        case TKeyAction::kSend:
            // The operator may type into the position field itself; there, these keys edit it.
            if (focus == Curr_poz) return false;
            break;
        case TKeyAction::kLineUp:
        case TKeyAction::kLineDown:
            // The list walks its own lines, each passed over a choice.
            if (focus == ListBox1) return false;
            break;
        default:
            break;
    }
    switch (action) {
        case TKeyAction::kType:
            station.TypeKey(text[0]);
            break;
        case TKeyAction::kErase:
            station.EraseKey();
            break;
        case TKeyAction::kCancelEntry:
            station.CancelEntry();
            break;
        case TKeyAction::kSend:
            station.Ok_SizeClick();  // Enter sends what was typed, as OK does
            break;
        case TKeyAction::kMinusHalf:
            station.SpeedButton1Click();
            break;
        case TKeyAction::kMinusOne:
            station.SpeedButton2Click();
            break;
        case TKeyAction::kPlusHalf:
            station.SpeedButton4Click();
            break;
        case TKeyAction::kPlusOne:
            station.SpeedButton3Click();
            break;
        case TKeyAction::kHome:
            station.HomeAsked();
            break;
        case TKeyAction::kSettings:
            station.SpeedButton5Click();
            break;
        case TKeyAction::kExit:
            station.ExitAsked();
            break;
        case TKeyAction::kLineUp:
        case TKeyAction::kLineDown: {
            QKeyEvent arrow(QEvent::KeyPress, key, Qt::NoModifier);
            replaying_ = true;
            QApplication::sendEvent(ListBox1, &arrow);
            replaying_ = false;
            break;
        }
        case TKeyAction::kNone:
            break;
    }
    return true;
}

