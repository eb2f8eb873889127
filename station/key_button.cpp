/*
 * Draws the button as Qt would, then writes its key text smaller in the bottom right corner. A
 * button with an empty key is drawn as a plain button.
 */
#include "station/key_button.h"

#include <QPainter>

TKeyButton::TKeyButton(const QString& caption, const QString& key, QWidget* parent)
    : QPushButton(caption, parent), key_(key) {}

void TKeyButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (key_.isEmpty()) return;
    QPainter painter(this);
    QFont small = font();
    small.setBold(false);
    // The key text uses 45% of the button's font size, but never less than 7 points. For example,
    // 16 pt gives 7.2 and 12 pt gives 7.
    small.setPointSizeF(std::max(7.0, font().pointSizeF() * 0.45));
    painter.setFont(small);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(rect().adjusted(4, 2, -6, -3), Qt::AlignRight | Qt::AlignBottom, key_);
}
