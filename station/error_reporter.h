#pragma once
// The application's standard error box: shows an error that escaped a handler or a start-up
// step, one at a time. An error that arises while such a box is open (a packet handled inside
// the box's own message loop, say) is not stacked on top of it. Every error also goes to
// standard error.

#include <QString>
#include <exception>
#include <functional>

class TDialogs;

class TErrorReporter {
  public:
    explicit TErrorReporter(TDialogs& dialogs) : dialogs_(dialogs) {}

    // The text as the box shows it: a full stop is appended when the last character sorts
    // after the full stop.
    static QString BoxText(const QString& message);

    void Show(const QString& message);
    void Show(const std::exception& error);

    // Runs `handler`; whatever it throws ends it and is shown.
    void Guard(const std::function<void()>& handler);

  private:
    TDialogs& dialogs_;
    bool showing_ = false;
};
