#pragma once
// Draws the journal page's chart (journal_chart.h): a lane per station, positionings per hour
// as bars, refusals as red marks above them, time without a link as shaded bands, the days
// along the bottom. However many hours are shown, each column of pixels draws the hours it
// covers, so a year draws as fast as a day.

#include <QWidget>

#include "settings/journal_chart.h"

class TJournalChartView : public QWidget {
    Q_OBJECT
  public:
    explicit TJournalChartView(QWidget* parent = nullptr);

    void SetChart(TJournalChart chart);
    const TJournalChart& Chart() const { return chart_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void PaintLane(class QPainter& painter, const TChartLane& lane, const QRect& area) const;
    void PaintDays(QPainter& painter, const QRect& area) const;

    TJournalChart chart_;
};
