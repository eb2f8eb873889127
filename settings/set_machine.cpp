#include "settings/set_machine.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>

#include "settings/string_grid.h"
#include "station/operator_window.h"

TSet_Machine::TSet_Machine(TForm1& form)
    : settings(form.station, *this, form.Dialogs(), form.Errors()), form_(form) {
    BuildControls();
    ConnectHandlers();
}

TSet_Machine::~TSet_Machine() = default;

void TSet_Machine::BuildControls() {
    setObjectName("Set_Machine");
    setWindowTitle("Set_Machine");
    setGeometry(232, 320, 1014, 435);

    Panel1 = new QFrame(this);
    Panel1->setFocusPolicy(Qt::StrongFocus);
    StringGrid1 = new TStringGrid({120, 403, 64}, /*fixedCols=*/1, Panel1);
    StringGrid1->SetRowCount(8);
    SpeedUpdate = new QPushButton(QStringLiteral("SpeedUpdate"), Panel1);
    SpeedUpdate->hide();
    StringGrid2 = new TStringGrid({31, 256, 43}, /*fixedCols=*/0, Panel1);
    StringGrid2->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = new QMenu(StringGrid2);
    N1 = PopupMenu1->addAction(QStringLiteral("Создать"));
    N2 = PopupMenu1->addAction(QStringLiteral("Редактировать"));
    N3 = PopupMenu1->addAction(QStringLiteral("Удалить"));
    Speed_Goods = new QPushButton(QStringLiteral("Speed_Goods"), Panel1);
    Speed_Goods->hide();

    auto* grids = new QHBoxLayout(Panel1);
    grids->addWidget(StringGrid1, 640);
    grids->addWidget(StringGrid2, 360);
    auto* whole = new QHBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(Panel1);
}

void TSet_Machine::ConnectHandlers() {
    connect(StringGrid1, &TStringGrid::DblClick, this, [this] { settings.StringGrid1DblClick(); });
    connect(StringGrid2, &QTableWidget::cellClicked, this, [this] { settings.StringGrid2Click(); });
    connect(StringGrid2, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu1->popup(StringGrid2->viewport()->mapToGlobal(at));
    });
    connect(N1, &QAction::triggered, this, [this] { settings.N1Click(); });
    connect(N2, &QAction::triggered, this, [this] { settings.N2Click(); });
    connect(N3, &QAction::triggered, this, [this] { settings.N3Click(); });
    // Only the window clicks its hidden buttons; a failure is shown like any handler's.
    connect(SpeedUpdate, &QPushButton::clicked, this,
            [this] { form_.Errors().Guard([this] { settings.SpeedUpdateClick(); }); });
    connect(Speed_Goods, &QPushButton::clicked, this,
            [this] { form_.Errors().Guard([this] { settings.Speed_GoodsClick(); }); });
}

TTextGrid& TSet_Machine::ParameterGrid() {
    return *StringGrid1;
}
TTextGrid& TSet_Machine::ProfileGrid() {
    return *StringGrid2;
}
void TSet_Machine::FocusPanel() {
    Panel1->setFocus();
}
void TSet_Machine::AllowProfileColumnResize() {
    StringGrid2->SetColumnsResizable(true);
}

void TSet_Machine::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the change from hidden to shown refills the grids, not a restore from the taskbar.
    if (!event->spontaneous()) settings.FormShow();
}
