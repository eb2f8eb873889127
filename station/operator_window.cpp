#include "station/operator_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/main_thread.h"
#include "station/profile_list.h"
#include "station/qt_dialogs.h"
#include "station/ui_text.h"

namespace {

QFont SizedFont(int points, bool bold = false) {
    QFont font = QApplication::font();
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

QLabel* CaptionPanel(const QString& text) {
    auto* panel = new QLabel(text);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignCenter);
    panel->setFont(SizedFont(36, true));
    panel->setMinimumHeight(72);
    return panel;
}

QPushButton* Button(const QString& caption, int points = 16) {
    auto* button = new QPushButton(caption);
    button->setFont(SizedFont(points, true));
    button->setMinimumHeight(56);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

TForm1::TForm1(TDialogs* dialogs)
    : ownDialogs_(dialogs ? nullptr : std::make_unique<TQtDialogs>(this)),
      dialogs_(dialogs ? dialogs : ownDialogs_.get()),
      errors_(*dialogs_),
      station(*this, *dialogs_, errors_) {
    BuildControls();
    ConnectHandlers();
    // What a handler throws during the port's event delivery is shown after the hand-over has
    // returned; delivery goes on.
    SetApplicationExceptionHandler([this](TComponent*, std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            station.ShowError(e);
        } catch (...) {
            errors_.Show(QStringLiteral("Unknown error"));
        }
    });
}

TForm1::~TForm1() {
    SetApplicationExceptionHandler(nullptr);
}

void TForm1::BuildControls() {
    setObjectName("Form1");
    setWindowTitle(QStringLiteral("Фрезеровка импоста Pelnor"));
    resize(983, 581);

    ListBox1 = new TProfileList;
    QFont mono("Courier New");
    mono.setStyleHint(QFont::Monospace);
    mono.setFixedPitch(true);
    mono.setPointSize(15);
    ListBox1->setFont(mono);

    Curr_poz = new QLineEdit(QStringLiteral("0"));
    Curr_poz->setFont(SizedFont(40, true));
    Curr_poz->setAlignment(Qt::AlignCenter);
    Curr_poz->setMinimumHeight(80);

    LinkLine = new QLabel;
    HomedLine = new QLabel;
    for (QLabel* line : {LinkLine, HomedLine}) line->setFont(SizedFont(13, true));

    Panel2 = CaptionPanel(QStringLiteral("0000"));
    Panel3 = CaptionPanel(QStringLiteral("0000"));
    SpeedButton1 = Button(QStringLiteral("0.5"));
    SpeedButton2 = Button(QStringLiteral("1.0"));
    SpeedButton4 = Button(QStringLiteral("0.5"));
    SpeedButton3 = Button(QStringLiteral("1.0"));
    Ok_Size = Button(QStringLiteral("OK"), 22);
    SpeedButton5 = Button(QStringLiteral("Настройка"), 14);
    SpeedButton6 = Button(QStringLiteral("\"0\""), 22);
    SpeedButton7 = Button(QStringLiteral("Выход"), 14);
    Memo1 = new QPlainTextEdit;
    Memo1->setReadOnly(true);
    Memo1->hide();

    auto* minus = new QLabel(QStringLiteral("-"));
    auto* plus = new QLabel(QStringLiteral("+"));
    for (QLabel* sign : {minus, plus}) {
        sign->setFont(SizedFont(28, true));
        sign->setAlignment(Qt::AlignCenter);
        sign->setMinimumWidth(40);
    }
    // The two decorative labels.
    auto* Label1 = new QLabel(QStringLiteral("Текущее положение, мм"));
    auto* Label2 = new QLabel(QStringLiteral("Профиль / заданная длина, мм"));
    for (QLabel* label : {Label1, Label2}) label->setFont(SizedFont(13));

    auto* nudges = new QGridLayout;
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

    auto* main = new QHBoxLayout(this);
    main->addWidget(ListBox1, 11);
    main->addLayout(right, 10);
}

void TForm1::ConnectHandlers() {
    connect(ListBox1, &TProfileList::Chosen, this, [this] { station.ListBox1Click(); });
    connect(Ok_Size, &QPushButton::clicked, this, [this] { station.Ok_SizeClick(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { station.SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { station.SpeedButton2Click(); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { station.SpeedButton3Click(); });
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { station.SpeedButton4Click(); });
    connect(SpeedButton5, &QPushButton::clicked, this, [this] { station.SpeedButton5Click(); });
    connect(SpeedButton6, &QPushButton::clicked, this, [this] { station.SpeedButton6Click(); });
    connect(SpeedButton7, &QPushButton::clicked, this, [this] { station.SpeedButton7Click(); });
}

void TForm1::SetPanel2Caption(const std::string& text) {
    Panel2->setText(FromCp1251(text));
}
std::string TForm1::Panel3Caption() const {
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
    ListBox1->addItem(FromCp1251(line));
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

void TForm1::ShowLink(const QString& link, const QString& homed, bool stale) {
    if (LinkLine->text() != link) LinkLine->setText(link);
    if (HomedLine->text() != homed) HomedLine->setText(homed);
    // A position that is no longer live is greyed, and so is the homing line.
    const QColor text = stale ? QColor(Qt::gray) : palette().color(QPalette::Text);
    for (QWidget* w : std::initializer_list<QWidget*>{Curr_poz, HomedLine}) {
        if (w->palette().color(QPalette::Text) == text) continue;
        QPalette p = w->palette();
        p.setColor(QPalette::Text, text);
        p.setColor(QPalette::WindowText, text);
        w->setPalette(p);
    }
}

void TForm1::SetBusy(bool busy) {
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TForm1::ShowSettings() {
    if (!settingsWindow_) return;
    settingsWindow_->show();
    settingsWindow_->raise();
    settingsWindow_->activateWindow();
}

void TForm1::CloseWindow() {
    close();
}

void TForm1::Stop() {
    if (ownDialogs_) ownDialogs_->CloseAll();
    station.RequestClose();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Never tear the window down under a sequence that is on the line; close right after it.
    if (station.Busy()) {
        station.RequestClose();
        event->ignore();
        return;
    }
    if (settingsWindow_) settingsWindow_->close();
    event->accept();
}
