#pragma once
// TSet_Machine, the settings window: machine parameters and profiles, behind the password.

#include <QWidget>

class TForm1;

class TSet_Machine : public QWidget {
    Q_OBJECT
public:
    explicit TSet_Machine(TForm1& form);

private:
    TForm1& form_;
};
