#include "settings/set_machine.h"

#include "station/operator_window.h"

TSet_Machine::TSet_Machine(TForm1& form) : form_(form) {
    setObjectName("Set_Machine");
    setWindowTitle("Set_Machine");
    setGeometry(232, 320, 1014, 435);
}
