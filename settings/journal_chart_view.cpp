/*
 * Paints a TJournalChart handed in by SetChart, which stores it and schedules a repaint.
 * paintEvent splits the widget into a name column on the left, a plot area, and a day axis at the
 * bottom. Each lane gets an equal horizontal strip, and PaintLane draws its bands, bars and
 * refusal marks there. PaintDays then labels the axis. Hours are bucketed into at most one bucket
 * per pixel column, so drawing cost follows the widget width rather than the span.
 */
#include "settings/journal_chart_view.h"

#include <QDate>
#include <QPainter>
#include <algorithm>

#include "station/shop_palette.h"
#include "station/ui_text.h"

namespace {

// Width of the station name column to the left of the plot.
constexpr int kNameWidth = 120;
constexpr int kAxisHeight = 18;

}  // namespace

TJournalChartView::TJournalChartView(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(120);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void TJournalChartView::SetChart(TJournalChart chart) {
    chart_ = std::move(chart);
    update();
}

void TJournalChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    // A chart with no hours, such as the default one before SetChart, paints nothing.
    if (chart_.hours <= 0) return;
    const QRect plot = rect().adjusted(kNameWidth, 2, -4, -kAxisHeight);
    if (chart_.lanes.empty()) {
        painter.drawText(plot, Qt::AlignCenter, QStringLiteral("Нет позиционирований"));
    } else {
        // Strips share the plot height equally. 200 pixels for 4 lanes gives 50 each, drawn 48
        // high to leave a 2-pixel gap.
        const int laneHeight = plot.height() / static_cast<int>(chart_.lanes.size());
        for (std::size_t i = 0; i < chart_.lanes.size(); ++i) {
            const QRect lane(plot.left(), plot.top() + static_cast<int>(i) * laneHeight,
                             plot.width(), laneHeight - 2);
            painter.setPen(palette().color(QPalette::Text));
            painter.drawText(QRect(2, lane.top(), kNameWidth - 6, lane.height()),
                             Qt::AlignVCenter | Qt::AlignLeft,
                             FromCp1251(chart_.lanes[i].station));
            PaintLane(painter, chart_.lanes[i], lane);
        }
    }
    PaintDays(painter, QRect(plot.left(), plot.bottom() + 1, plot.width(), kAxisHeight));
}

void TJournalChartView::PaintLane(QPainter& painter, const TChartLane& lane,
                                  const QRect& area) const {
    // Pixels per hour, used to place the down bands, which keep their fractional hours.
    const double perHour = double(area.width()) / chart_.hours;
    // Time without a link, behind everything else.
    QColor band = ShopColors().red;
    band.setAlpha(50);
    // Bands are painted first so bars and marks cover them. Each is at least one pixel wide so a
    // short outage still shows.
    for (const auto& [from, to] : lane.down)
        painter.fillRect(QRectF(area.left() + from * perHour, area.top(),
                                std::max(1.0, (to - from) * perHour), area.height()),
                         band);
    painter.setPen(ShopColors().window.darker(130));
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    // Each column of pixels adds up the hours it covers.
    const int columns = std::max(1, std::min(area.width(), chart_.hours));
    const double hoursPerColumn = double(chart_.hours) / columns;
    std::vector<int> bars(static_cast<std::size_t>(columns)), marks(bars.size());
    for (int h = 0; h < chart_.hours; ++h) {
        // The min keeps rounding from putting the last hours past the final column.
        const auto c = static_cast<std::size_t>(std::min(columns - 1, int(h / hoursPerColumn)));
        bars[c] += lane.positionings[static_cast<std::size_t>(h)];
        marks[c] += lane.refusals[static_cast<std::size_t>(h)];
    }
    // Bars are scaled to this lane's own fullest column, not to chart.most. The floor of 1 avoids
    // dividing by zero for an empty lane.
    const int most = std::max(1, *std::max_element(bars.begin(), bars.end()));
    const double width = double(area.width()) / columns;
    const int markRoom = 7;
    for (int c = 0; c < columns; ++c) {
        const double x = area.left() + c * width;
        const int n = bars[static_cast<std::size_t>(c)];
        if (n > 0) {
            // The top 7 pixels are kept for refusal marks, so a full bar stops below them.
            const double h = (area.height() - markRoom) * double(n) / most;
            // Columns wider than 3 pixels give up one pixel to leave a gap between bars.
            painter.fillRect(QRectF(x, area.bottom() - h, std::max(1.0, width - (width > 3 ? 1 : 0)), h),
                             ShopColors().highlight);
        }
        if (marks[static_cast<std::size_t>(c)] > 0)
            painter.fillRect(QRectF(x, area.top(), std::max(2.0, width), markRoom - 2),
                             ShopColors().red);
    }
}

void TJournalChartView::PaintDays(QPainter& painter, const QRect& area) const {
    const QDate first = QDate::fromString(QString::fromStdString(chart_.first), Qt::ISODate);
    // Whole days in the span; BuildJournalChart always makes chart.hours a multiple of 24.
    const int days = chart_.hours / 24;
    const double perDay = double(area.width()) / std::max(1, days);
    painter.setPen(palette().color(QPalette::Text));
    QFont small = font();
    // The axis font is 85% of the widget's font, but never under 7 points.
    small.setPointSizeF(std::max(7.0, font().pointSizeF() * 0.85));
    painter.setFont(small);
    // A single day is labelled by hour at 0, 3 and so on up to 21, instead of by date.
    if (days == 1) {
        // One day: its hours.
        for (int h = 0; h < 24; h += 3)
            painter.drawText(QPointF(area.left() + h * area.width() / 24.0 + 2, area.bottom() - 3),
                             QStringLiteral("%1:00").arg(h));
        return;
    }
    // A label where there is room for one: every day, or the first of each month.
    const bool monthly = perDay < 40;
    for (int d = 0; d < days; ++d) {
        const QDate date = first.addDays(d);
        if (monthly && date.day() != 1 && d != 0) continue;
        const double x = area.left() + d * perDay;
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.top() + 3));
        painter.drawText(QPointF(x + 2, area.bottom() - 3),
                         date.toString(monthly ? QStringLiteral("MM.yyyy") : QStringLiteral("dd.MM")));
    }
}
