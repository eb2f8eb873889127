#pragma once
// A button of the operator window that also shows, small in its corner, the key that does the
// same. Its caption stays as it is.

#include <QPushButton>

class TKeyButton : public QPushButton {
    Q_OBJECT
  public:
    TKeyButton(const QString& caption, const QString& key, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString key_;
};
