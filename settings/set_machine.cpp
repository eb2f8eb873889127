/*
 * Builds the settings window as three tabs (parameters and profiles, journal, orders) and routes
 * every control's signal to one of the three logic objects: `settings`, `journal` and `orders`.
 * Those objects get the window back as their view, and the view methods here hand them the grids
 * or fill the journal widgets. The journal is opened once per showing: on the first switch to its
 * tab, or at once when the window is shown with that tab current. The orders page is opened on
 * every switch to its tab. The widgets must all exist before `ConnectHandlers` runs, because it
 * connects through the member pointers.
 */
#include "settings/set_machine.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "settings/journal_chart_view.h"
#include "settings/string_grid.h"
#include "station/error_reporter.h"
#include "text/cp1251.h"

// The three logic objects are constructed before the body runs, so they receive `*this` while
// every widget pointer is still unset; the grids they will use exist only once `BuildControls` has
// finished.
TSet_Machine::TSet_Machine(TSettingsHost& host, TDialogs& dialogs, TErrorReporter& errors)
    : settings(host, *this, dialogs, errors),
      journal(host, *this, dialogs, errors),
      orders(host, *this, dialogs, errors),
      errors_(errors) {
    // Building comes first because `ConnectHandlers` dereferences every widget and action pointer
    // that it sets.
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
    // Key, description and value columns, with the key column drawn like the header. A row count
    // of 8 includes the header row, so the table gets 7 data rows.
    StringGrid1 = new TStringGrid({120, 403, 64}, /*fixedCols=*/1, Panel1);
    StringGrid1->SetRowCount(8);
    SpeedUpdate = new QPushButton(QStringLiteral("SpeedUpdate"), Panel1);
    SpeedUpdate->hide();
    StringGrid2 = new TStringGrid({31, 256, 43}, /*fixedCols=*/0, Panel1);
    StringGrid2->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is the grid's child, so it is destroyed with the grid; it opens from the custom
    // context menu request connected in `ConnectHandlers`.
    PopupMenu1 = new QMenu(StringGrid2);
    N1 = PopupMenu1->addAction(QStringLiteral("Создать"));
    N2 = PopupMenu1->addAction(QStringLiteral("Редактировать"));
    N3 = PopupMenu1->addAction(QStringLiteral("Удалить"));
    N4 = PopupMenu1->addAction(QStringLiteral("Коды…"));
    Speed_Goods = new QPushButton(QStringLiteral("Speed_Goods"), Panel1);
    Speed_Goods->hide();

    FullScreenBox = new QCheckBox(Panel1);
    auto* grids = new QHBoxLayout;
    // Stretch factors split the panel's width between the grids about 640 to 360.
    grids->addWidget(StringGrid1, 640);
    grids->addWidget(StringGrid2, 360);
    auto* panel = new QVBoxLayout(Panel1);
    panel->addLayout(grids);
    panel->addWidget(FullScreenBox);

    // The journal and orders panels have to exist before the tabs are added.
    BuildJournalPage();
    BuildOrdersPage();
    Tabs = new QTabWidget(this);
    Tabs->addTab(Panel1, QStringLiteral("Параметры и профили"));
    Tabs->addTab(JournalPanel, QStringLiteral("Журнал"));
    Tabs->addTab(OrdersPanel, QStringLiteral("Заказы"));
    auto* whole = new QHBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(Tabs);
}

void TSet_Machine::BuildJournalPage() {
    JournalPanel = new QFrame(this);
    JournalFrom = new QDateEdit(JournalPanel);
    JournalTo = new QDateEdit(JournalPanel);
    for (QDateEdit* edit : {JournalFrom, JournalTo}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    JournalShow = new QPushButton(QStringLiteral("Показать"), JournalPanel);
    JournalExport = new QPushButton(QStringLiteral("Экспорт CSV"), JournalPanel);
    JournalReading = new QLabel(QStringLiteral("Чтение журнала…"), JournalPanel);
    JournalReading->hide();
    JournalNote = new QLabel(JournalPanel);
    JournalNote->hide();
    JournalRows = new TJournalTable({130, 90, 140, 180, 70, 80, 90, 300}, JournalPanel);
    JournalCounts = new TStringGrid({180, 60}, 0, JournalPanel);
    JournalChart = new TJournalChartView(JournalPanel);
    // Row 0 is the header row. The grid stores Windows-1251 bytes, so header texts are converted
    // just as data cells are.
    JournalCounts->SetCell(0, 0, Utf8ToCp1251("Профиль"), false);
    JournalCounts->SetCell(1, 0, Utf8ToCp1251("Позиц."), false);

    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("с"), JournalPanel));
    range->addWidget(JournalFrom);
    range->addWidget(new QLabel(QStringLiteral("по"), JournalPanel));
    range->addWidget(JournalTo);
    range->addWidget(JournalShow);
    range->addWidget(JournalReading);
    range->addStretch();
    range->addWidget(JournalExport);
    auto* grids = new QHBoxLayout;
    grids->addWidget(JournalRows, 800);
    grids->addWidget(JournalCounts, 200);
    auto* page = new QVBoxLayout(JournalPanel);
    page->addLayout(range);
    page->addWidget(JournalNote);
    page->addWidget(JournalChart, 1);
    page->addLayout(grids, 2);
}

void TSet_Machine::BuildOrdersPage() {
    OrdersPanel = new QFrame(this);
    OrdersImport = new QPushButton(QStringLiteral("Загрузить список распила…"), OrdersPanel);
    OrdersClose = new QPushButton(QStringLiteral("Закрыть заказ"), OrdersPanel);
    OrdersReopen = new QPushButton(QStringLiteral("Открыть снова"), OrdersPanel);
    OrdersDelete = new QPushButton(QStringLiteral("Удалить заказ"), OrdersPanel);
    OrderRows = new TStringGrid({110, 70, 70, 130, 220, 80, 70, 60}, 0, OrdersPanel);
    // The order grid's header row is filled from `OrderHeadings`, one heading per column up to
    // `kOrderColumns`.
    for (int c = 0; c < static_cast<int>(kOrderColumns); ++c)
        OrderRows->SetCell(c, 0, Utf8ToCp1251(OrderHeadings()[static_cast<std::size_t>(c)]), false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OrdersImport);
    buttons->addStretch();
    for (QPushButton* b : {OrdersClose, OrdersReopen, OrdersDelete}) buttons->addWidget(b);
    auto* page = new QVBoxLayout(OrdersPanel);
    page->addLayout(buttons);
    page->addWidget(OrderRows);
}

void TSet_Machine::ConnectHandlers() {
    connect(StringGrid1, &TStringGrid::DblClick, this, [this] { settings.StringGrid1DblClick(); });
    connect(StringGrid2, &QTableWidget::cellClicked, this, [this] { settings.StringGrid2Click(); });
    // `at` arrives in viewport coordinates and is mapped to global coordinates for the popup. The
    // grid swallows the right press itself, so the selected row stays put.
    connect(StringGrid2, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu1->popup(StringGrid2->viewport()->mapToGlobal(at));
    });
    connect(N1, &QAction::triggered, this, [this] { settings.N1Click(); });
    connect(N2, &QAction::triggered, this, [this] { settings.N2Click(); });
    connect(N3, &QAction::triggered, this, [this] { settings.N3Click(); });
    connect(N4, &QAction::triggered, this, [this] { settings.N4Click(); });
    connect(FullScreenBox, &QCheckBox::clicked, this,
            [this](bool on) { settings.FullScreenToggled(on); });
    // Only the window clicks its hidden buttons; a failure is shown like any handler's.
    connect(SpeedUpdate, &QPushButton::clicked, this,
            [this] { errors_.Guard([this] { settings.SpeedUpdateClick(); }); });
    connect(Speed_Goods, &QPushButton::clicked, this,
            [this] { errors_.Guard([this] { settings.Speed_GoodsClick(); }); });
    // Orders are read again on each switch to their tab. The journal is opened only on the first
    // switch since the window was last shown; `journalOpened_` is reset in `showEvent`.
    connect(Tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (Tabs->widget(index) == OrdersPanel) orders.Open();
        if (Tabs->widget(index) != JournalPanel || journalOpened_) return;
        journalOpened_ = true;
        journal.Open();
    });
    connect(JournalShow, &QPushButton::clicked, this, [this] { journal.Show(); });
    connect(JournalExport, &QPushButton::clicked, this, [this] { journal.ExportCsv(); });
    connect(OrdersImport, &QPushButton::clicked, this, [this] { orders.Import(); });
    connect(OrdersClose, &QPushButton::clicked, this, [this] { orders.Close(); });
    connect(OrdersReopen, &QPushButton::clicked, this, [this] { orders.Reopen(); });
    connect(OrdersDelete, &QPushButton::clicked, this, [this] { orders.Delete(); });
}

void TSet_Machine::ShowRows(TJournalRows rows) {
    JournalRows->SetRows(std::move(rows));
}
void TSet_Machine::ShowChart(TJournalChart chart) {
    JournalChart->SetChart(std::move(chart));
}
bool TSet_Machine::SaveChart(const QString& path) {
    // Renders the chart widget into a pixmap and writes it as PNG; false when the file could not
    // be saved.
    return JournalChart->grab().save(path, "PNG");
}
TTextGrid& TSet_Machine::CountGrid() {
    return *JournalCounts;
}
void TSet_Machine::ShowReading(bool reading) {
    JournalReading->setVisible(reading);
}
void TSet_Machine::ShowNote(const QString& note) {
    JournalNote->setText(note);
    // An empty note hides the label, so no blank line is left above the chart.
    JournalNote->setVisible(!note.isEmpty());
}
// Both ends go out as zero-padded `yyyy-MM-dd` text, the same form that `SetRange` parses back.
std::pair<std::string, std::string> TSet_Machine::Range() const {
    auto day = [](const QDateEdit* edit) {
        return edit->date().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    };
    return {day(JournalFrom), day(JournalTo)};
}
void TSet_Machine::SetRange(const std::string& first, const std::string& last) {
    auto date = [](const std::string& day) {
        return QDate::fromString(QString::fromStdString(day), QStringLiteral("yyyy-MM-dd"));
    };
    JournalFrom->setDate(date(first));
    JournalTo->setDate(date(last));
}

TTextGrid& TSet_Machine::OrdersGrid() {
    return *OrderRows;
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
void TSet_Machine::ShowFullScreen(const QString& station, bool on) {
    // The station's name goes in parentheses after the label, so the operator sees which station
    // the setting belongs to.
    FullScreenBox->setText(QStringLiteral("Полный экран для сенсорного экрана на этой станции (") +
                           station + QStringLiteral(")"));
    FullScreenBox->setChecked(on);
}

void TSet_Machine::AllowProfileColumnResize() {
    StringGrid2->SetColumnsResizable(true);
}

void TSet_Machine::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the change from hidden to shown refills the grids, not a restore from the taskbar.
    if (event->spontaneous()) return;
    settings.FormShow();
    // `currentChanged` does not fire when the window is shown on an already current tab, so that
    // case opens the journal and orders here. The flag is reset so that a later switch to the
    // journal reads it again.
    journalOpened_ = false;
    if (Tabs->currentWidget() == JournalPanel) {
        journalOpened_ = true;
        journal.Open();
    }
    if (Tabs->currentWidget() == OrdersPanel) orders.Open();
}
