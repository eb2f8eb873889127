// TForm1: its sizes. At a desk the window keeps its own sizes; full screen on a touch screen
// every font and control grows with the screen (from 1024×768 to 1920×1080 and beyond), every
// touch target is at least kTouchMm across on a 15-inch 1024×768 screen, and the position is
// the largest figure on the screen.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "station/operator_window.h"

namespace {

// 15 mm on a 15-inch 4:3 screen of 1024 pixels across (304.8 mm): 50.4 pixels.
constexpr int kTouchPx = 51;
// The position's figure on a touch screen, before scaling: above every other font.
constexpr int kTouchPositionPoints = 60;

// How much larger than 1024×768 the screen is.
double ScreenScale(const QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return 1.0;
    const QSize size = screen->size();
    return std::max(1.0, std::min(size.width() / 1024.0, size.height() / 768.0));
}

}  // namespace

void TForm1::Sized(QWidget* widget, int points, bool bold, int minHeight) {
    sized_.push_back({widget, points, bold, minHeight});
}

void TForm1::ApplySizes(double scale, bool touch) {
    touch_ = touch;
    for (const SizedControl& s : sized_) {
        QFont font = s.widget->font();
        const int points = touch && s.widget == Curr_poz ? kTouchPositionPoints : s.points;
        font.setPointSizeF(points * scale);
        font.setBold(s.bold);
        s.widget->setFont(font);
        int height = static_cast<int>(std::lround(s.minHeight * scale));
        // Buttons and the order list are touched: at least a fingertip high and wide.
        const bool target = qobject_cast<QAbstractButton*>(s.widget) || s.widget == static_cast<QWidget*>(OrderPick);
        if (touch && target) {
            height = std::max(height, static_cast<int>(std::lround(kTouchPx * scale)));
            s.widget->setMinimumWidth(static_cast<int>(std::lround(kTouchPx * scale)));
        }
        s.widget->setMinimumHeight(height);
    }
    // The profile list's lines are touched too.
    rowHeight_ = touch ? static_cast<int>(std::lround(kTouchPx * scale)) : 0;
    for (int r = 0; r < ListBox1->count(); ++r)
        ListBox1->item(r)->setSizeHint(rowHeight_ > 0 ? QSize(0, rowHeight_) : QSize());
}

void TForm1::UseFullScreen(bool on) {
    fullScreenSetting_ = on;
    if (isVisible()) ShowAsChosen();
}

void TForm1::ShowAsChosen() {
    if (FullScreenChosen()) {
        ApplySizes(ScreenScale(this), true);
        // Also where no window manager runs (a kiosk): the screen's own geometry.
        if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
            setGeometry(s->geometry());
        showFullScreen();
    } else {
        ApplySizes(1.0, false);
        showNormal();
    }
}
