#pragma once
// The operator's profile list. A profile is chosen by a click on its line or by moving to it
// with the keyboard; a change of the current line made by anything else (the list taking the
// focus, a refill) chooses nothing.

#include <QListWidget>

class TProfileList : public QListWidget {
    Q_OBJECT
  public:
    explicit TProfileList(QWidget* parent = nullptr);

  signals:
    void Chosen();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};
