#pragma once
// The operator's profile list. A profile is chosen by a click on its line or by moving to it
// with the keyboard; a change of the current line made by anything else (the list taking the
// focus, a refill) chooses nothing. Only a selected line counts as chosen: the current line
// may be just the one with the focus frame (where the list put it on taking the focus, or one
// that a Ctrl+click has deselected).

#include <QListWidget>

class TProfileList : public QListWidget {
    Q_OBJECT
  public:
    explicit TProfileList(QWidget* parent = nullptr);

    // The selected line, -1 when none is.
    int SelectedRow() const;

  signals:
    void Chosen();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};
