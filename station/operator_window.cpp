/*
 * Builds the operator window's controls and lays them out, then connects their clicks and signals
 * to the station member. It carries out the station's display calls, converting the Windows-1251
 * byte strings from and to the widgets' Unicode text. Each initializer in the constructor uses the
 * one before it: dialogs, then the error display, then the station. Every control whose size can
 * change is registered with Sized, so that ApplySizes can rescale the whole window later. Closing
 * is held back while a sequence is on the line.
 */
#include "station/operator_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/main_thread.h"
#include "station/key_button.h"
#include "station/profile_list.h"
#include "station/qt_dialogs.h"
#include "station/shop_palette.h"
#include "station/ui_text.h"

// With no dialogs given, the window creates a TQtDialogs parented to itself and uses that
// everywhere. Given dialogs are used as they are and are not held by ownDialogs_.
TForm1::TForm1(TDialogs* dialogs)
    : ownDialogs_(dialogs ? nullptr : std::make_unique<TQtDialogs>(this)),
      dialogs_(dialogs ? dialogs : ownDialogs_.get()),
      errors_(*dialogs_),
      station(*this, *dialogs_, errors_) {
    BuildControls();
    ConnectHandlers();
    burstEnd_.setSingleShot(true);
    // The timer fires just after the detector's burst gap. Keys held for a burst that simply
    // stops, with no Enter or Tab, are then settled through Expire and Follow.
    burstEnd_.setInterval(static_cast<int>(TScanDetector::kBurstGapMs) + 5);
    connect(&burstEnd_, &QTimer::timeout, this, [this] { Follow(scans_.Expire(), nullptr); });
    // An application-wide filter sees each key before the control with the focus does. eventFilter
    // then picks out the keys that belong to this window.
    qApp->installEventFilter(this);
    // What a handler throws during the port's event delivery is shown after the hand-over has
    // returned; delivery goes on.
    SetApplicationExceptionHandler([this](const void*, std::exception_ptr error) {
        try {
            // Rethrowing is how the type is found. A std::exception goes to the station, and
            // anything else to the error display as a fixed text.
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            station.ShowError(e);
        } catch (...) {
            errors_.Show(QStringLiteral("Unknown error"));
        }
    });
}

TForm1::~TForm1() {
    // Both hooks point back at this object, so they are removed before it is destroyed.
    qApp->removeEventFilter(this);
    SetApplicationExceptionHandler(nullptr);
}

namespace {

QLabel* CaptionPanel(const QString& text) {
    auto* panel = new QLabel(text);
    // A sunken, centred panel filled with the Base colour, used for the two length captions.
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignCenter);
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(QPalette::Base);
    return panel;
}

TKeyButton* Button(const QString& caption, TKeyAction action) {
    auto* button = new TKeyButton(caption, KeyOfAction(action));
    // A click on a button never takes the focus, so the keyboard stays with whatever control had
    // it.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

void TForm1::BuildControls() {
    setObjectName("Form1");
    setWindowTitle(QStringLiteral("Фрезеровка импоста Pelnor"));
    resize(983, 581);
    setPalette(ShopPalette());
    setAutoFillBackground(true);

    ListBox1 = new TProfileList;
    QFont mono("Courier New");
    mono.setStyleHint(QFont::Monospace);
    mono.setFixedPitch(true);
    ListBox1->setFont(mono);
    // Sized only records the base points, boldness and minimum height. Nothing is applied until
    // ApplySizes runs at the end of this method.
    Sized(ListBox1, 15, false, 0);

    Curr_poz = new QLineEdit(QStringLiteral("0"));
    Curr_poz->setAlignment(Qt::AlignCenter);
    // On a touch screen ApplySizes uses kTouchPositionPoints instead of these 40 points, so the
    // position stays the largest figure.
    Sized(Curr_poz, 40, true, 80);

    LinkLine = new QLabel;
    HomedLine = new QLabel;
    for (QLabel* line : {LinkLine, HomedLine}) {
        line->setAutoFillBackground(true);
        line->setMargin(2);
        Sized(line, 13, true, 0);
    }

    Panel2 = CaptionPanel(QStringLiteral("0000"));
    Panel3 = CaptionPanel(QStringLiteral("0000"));
    Sized(Panel2, 36, true, 72);
    Sized(Panel3, 36, true, 72);
    SpeedButton1 = Button(QStringLiteral("0.5"), TKeyAction::kMinusHalf);
    SpeedButton2 = Button(QStringLiteral("1.0"), TKeyAction::kMinusOne);
    SpeedButton4 = Button(QStringLiteral("0.5"), TKeyAction::kPlusHalf);
    SpeedButton3 = Button(QStringLiteral("1.0"), TKeyAction::kPlusOne);
    // The buttons are grouped by sign, not by number. Buttons 1 and 2 lower the length by 0.5 and
    // 1.0, while 4 and 3 raise it by the same steps, matching the grid rows below.
    for (QWidget* b : {SpeedButton1, SpeedButton2, SpeedButton4, SpeedButton3}) Sized(b, 16, true, 56);
    Ok_Size = Button(QStringLiteral("OK"), TKeyAction::kSend);
    SpeedButton5 = Button(QStringLiteral("Настройка"), TKeyAction::kSettings);
    SpeedButton6 = Button(QStringLiteral("\"0\""), TKeyAction::kHome);
    SpeedButton7 = Button(QStringLiteral("Выход"), TKeyAction::kExit);
    Sized(Ok_Size, 22, true, 56);
    Sized(SpeedButton5, 14, true, 56);
    Sized(SpeedButton6, 22, true, 56);
    Sized(SpeedButton7, 14, true, 56);
    Memo1 = new QPlainTextEdit;
    Memo1->setReadOnly(true);
    // The controller log stays in the layout but hidden; AppendMemo still fills it.
    Memo1->hide();

    auto* minus = new QLabel(QStringLiteral("-"));
    auto* plus = new QLabel(QStringLiteral("+"));
    for (QLabel* sign : {minus, plus}) {
        sign->setAlignment(Qt::AlignCenter);
        sign->setMinimumWidth(40);
        Sized(sign, 28, true, 0);
    }
    // The two decorative labels.
    auto* Label1 = new QLabel(QStringLiteral("Текущее положение, мм"));
    auto* Label2 = new QLabel(QStringLiteral("Профиль / заданная длина, мм"));
    for (QLabel* label : {Label1, Label2}) Sized(label, 13, false, 0);

    auto* nudges = new QGridLayout;
    // Row 0 holds the minus sign with its 0.5 and 1.0 buttons, and row 1 the plus sign with the
    // same steps.
    nudges->addWidget(minus, 0, 0);
    nudges->addWidget(SpeedButton1, 0, 1);
    nudges->addWidget(SpeedButton2, 0, 2);
    nudges->addWidget(plus, 1, 0);
    nudges->addWidget(SpeedButton4, 1, 1);
    nudges->addWidget(SpeedButton3, 1, 2);

    auto* lengths = new QHBoxLayout;
    lengths->addWidget(Panel2);
    lengths->addWidget(Panel3);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(SpeedButton6);
    bottom->addWidget(SpeedButton5);
    bottom->addWidget(SpeedButton7);

    auto* right = new QVBoxLayout;
    right->addWidget(LinkLine);
    right->addWidget(HomedLine);
    right->addWidget(Label1);
    right->addWidget(Curr_poz);
    right->addSpacing(8);
    right->addWidget(Label2);
    right->addLayout(lengths);
    right->addLayout(nudges);
    right->addWidget(Ok_Size);
    right->addStretch(1);
    right->addLayout(bottom);
    right->addWidget(Memo1);

    auto* left = new QVBoxLayout;
    // Stretch factors give the profile list 3 parts of the left column's spare height and the
    // order panel 2. The left and right columns share spare width 11 to 10.
    left->addWidget(ListBox1, 3);
    left->addWidget(BuildOrderPanel(), 2);

    auto* main = new QHBoxLayout(this);
    main->addLayout(left, 11);
    main->addLayout(right, 10);
    // The window starts at desk sizes. ShowAsChosen rescales it when full screen is chosen.
    ApplySizes(1.0, false);
}

QWidget* TForm1::BuildOrderPanel() {
    OrderPanel = new QWidget;
    OrderPick = new QComboBox;
    // The combo takes no focus either, so picking an order leaves the keyboard focus where it was.
    OrderPick->setFocusPolicy(Qt::NoFocus);
    Sized(OrderPick, 13, true, 0);
    OrderItems = new QTableWidget(0, 3);
    OrderItems->setHorizontalHeaderLabels(
        {QStringLiteral("Профиль"), QStringLiteral("Деталь"), QStringLiteral("Сделано")});
    OrderItems->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c : {1, 2})
        OrderItems->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    OrderItems->verticalHeader()->hide();
    OrderItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Read-only, with no selection and no focus: the table only shows progress.
    OrderItems->setSelectionMode(QAbstractItemView::NoSelection);
    OrderItems->setFocusPolicy(Qt::NoFocus);
    Sized(OrderItems, 12, false, 0);
    OrderState = new QLabel;
    Sized(OrderState, 13, true, 0);
    auto* layout = new QVBoxLayout(OrderPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Заказ:"));
    Sized(caption, 13, false, 0);
    head->addWidget(caption);
    head->addWidget(OrderPick, 1);
    layout->addLayout(head);
    layout->addWidget(OrderItems, 1);
    layout->addWidget(OrderState);
    // Without orders the window looks as it always has.
    OrderPanel->hide();
    return OrderPanel;
}

void TForm1::ConnectHandlers() {
    // Only the list's Chosen signal reaches the station. ClearProfileList and SelectProfile block
    // the list's signals, so their own changes are not taken as choices.
    connect(ListBox1, &TProfileList::Chosen, this, [this] { station.ListBox1Click(); });
    connect(Ok_Size, &QPushButton::clicked, this, [this] { station.Ok_SizeClick(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { station.SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { station.SpeedButton2Click(); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { station.SpeedButton3Click(); });
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { station.SpeedButton4Click(); });
    connect(SpeedButton5, &QPushButton::clicked, this, [this] { station.SpeedButton5Click(); });
    // On a touch screen homing and exit ask first: a brushed button must not home or end.
    connect(SpeedButton6, &QPushButton::clicked, this, [this] {
        // touch_ is set by ApplySizes, so this follows whether the window is currently sized for
        // touch.
        if (touch_)
            station.HomeAsked();
        else
            station.SpeedButton6Click();
    });
    connect(SpeedButton7, &QPushButton::clicked, this, [this] {
        if (touch_)
            station.ExitAsked();
        else
            station.SpeedButton7Click();
    });
    // activated is emitted only for the operator's own pick, and ShowOrders blocks the combo's
    // signals while it refills it. So showing orders never chooses one.
    connect(OrderPick, &QComboBox::activated, this, [this](int index) { station.ChooseOrder(index); });
}

void TForm1::SetPanel2Caption(const std::string& text) {
    Panel2->setText(FromCp1251(text));
}
std::string TForm1::Panel3Caption() const {
    // Reads back the panel's text in the same encoding the station writes it in.
    return ToCp1251(Panel3->text());
}
void TForm1::SetPanel3Caption(const std::string& text) {
    Panel3->setText(FromCp1251(text));
}
void TForm1::SetCurrPoz(const std::string& text) {
    Curr_poz->setText(FromCp1251(text));
}
void TForm1::AppendMemo(const std::string& line) {
    Memo1->appendPlainText(FromCp1251(line));
}

void TForm1::ClearProfileList() {
    QSignalBlocker quiet(ListBox1);  // clearing is no choice of the operator's
    ListBox1->clear();
}

void TForm1::AddProfileLine(const std::string& line) {
    auto* item = new QListWidgetItem(FromCp1251(line));
    // Lines added after sizing need the touch row height here, because ApplySizes only set it on
    // the lines present when it ran.
    if (rowHeight_ > 0) item->setSizeHint(QSize(0, rowHeight_));
    ListBox1->addItem(item);
}
int TForm1::SelectedProfile() const {
    return ListBox1->SelectedRow();
}
void TForm1::SelectProfile(int index) {
    QSignalBlocker quiet(ListBox1);  // no choice of the operator's
    if (index < 0)
        ListBox1->clearSelection();
    else
        ListBox1->setCurrentRow(index);
}

void TForm1::ShowLink(const QString& link, TAttention linkAttention, const QString& homed,
                      TAttention homedAttention, bool stale) {
    // Texts are set only when they differ, and Colour skips an unchanged palette, so frequent
    // refreshes cause no needless updates or repaints.
    if (LinkLine->text() != link) LinkLine->setText(link);
    if (HomedLine->text() != homed) HomedLine->setText(homed);
    Colour(LinkLine, linkAttention, false);
    // A position that is no longer live is greyed, and so is the homing line.
    Colour(HomedLine, homedAttention, stale);
    // The position never takes an attention colour; only its text greys when it is stale.
    Colour(Curr_poz, TAttention::kNone, stale);
}

void TForm1::Colour(QWidget* line, TAttention attention, bool stale) {
    const TShopColors& c = ShopColors();
    // Attention wins over staleness, so an amber homing line stays amber while stale. Without
    // attention, the position keeps its panel background and the other lines take the window's.
    const QColor text = attention != TAttention::kNone ? AttentionText(attention)
                        : stale                        ? c.stale
                                                       : c.text;
    const QColor back = attention != TAttention::kNone ? AttentionBackground(attention)
                        : line == Curr_poz             ? c.panel
                                                       : c.window;
    QPalette p = line->palette();
    // Only Text is compared, since WindowText is always set to the same colour below.
    if (p.color(QPalette::Text) == text && p.color(QPalette::Window) == back) return;
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Window, back);
    line->setPalette(p);
}

void TForm1::ShowOrders(const std::vector<QString>& names, int current) {
    OrderPanel->setVisible(!names.empty());
    QSignalBlocker quiet(OrderPick);
    QStringList list(names.begin(), names.end());
    // The combo is rebuilt only when the names differ. For example, {A, B} shown again only moves
    // the current index, while {A, C} clears the combo and refills it.
    bool same = OrderPick->count() == list.size();
    for (int i = 0; same && i < list.size(); ++i) same = OrderPick->itemText(i) == list[i];
    if (!same) {
        OrderPick->clear();
        OrderPick->addItems(list);
    }
    // A current index of -1 leaves no order shown in the combo.
    OrderPick->setCurrentIndex(current);
}

void TForm1::ShowOrder(const std::vector<OrderRow>& rows, int highlighted, const QString& state) {
    // Each row gets fresh items every time; setItem deletes the item it replaces, and rows beyond
    // the new count go with setRowCount.
    OrderItems->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const OrderRow& row = rows[static_cast<std::size_t>(r)];
        const QString cells[] = {row.profile, row.piece,
                                 QStringLiteral("%1 из %2").arg(row.done).arg(row.total)};
        // A row with a total of 0 counts as finished, so "0 из 0" is greyed.
        const bool finished = row.done >= row.total;
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Finished items greyed; the last scanned one marked.
            if (finished) item->setForeground(ShopColors().stale);
            // The highlight is applied after the grey, so the last scanned row shows highlight
            // colours even when it is finished.
            if (r == highlighted) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
                item->setBackground(ShopColors().highlight);
                item->setForeground(ShopColors().onHighlight);
            }
            OrderItems->setItem(r, c, item);
        }
    }
    if (highlighted >= 0) OrderItems->scrollToItem(OrderItems->item(highlighted, 0));
    OrderState->setText(state);
}

void TForm1::SetBusy(bool busy) {
    // Qt stacks override cursors, so each busy call needs one matching not-busy call to bring back
    // the normal cursor.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TForm1::ShowSettings() {
    // With no settings window attached, this does nothing.
    if (!settingsWindow_) return;
    settingsWindow_->show();
    settingsWindow_->raise();
    settingsWindow_->activateWindow();
}

void TForm1::CloseWindow() {
    close();
}

void TForm1::Stop() {
    // Only dialogs this window created are closed here; dialogs that were passed in stay the
    // caller's.
    if (ownDialogs_) ownDialogs_->CloseAll();
    // Closing goes through the station, as closeEvent does while a sequence is on the line.
    station.RequestClose();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Never tear the window down under a sequence that is on the line; close right after it.
    if (station.Busy()) {
        station.RequestClose();
        // Ignoring the event keeps the window and its station alive until the station closes it.
        event->ignore();
        return;
    }
    // The settings window is closed together with this one, so it does not stay open after the
    // operator window.
    if (settingsWindow_) settingsWindow_->close();
    event->accept();
}
