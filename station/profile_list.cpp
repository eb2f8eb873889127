#include "station/profile_list.h"

#include <QKeyEvent>

TProfileList::TProfileList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemClicked, this, &TProfileList::Chosen);
}

int TProfileList::SelectedRow() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.front());
}

void TProfileList::keyPressEvent(QKeyEvent* event) {
    const int before = SelectedRow();
    const bool arrow = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    if (before < 0 && currentRow() >= 0 && arrow && event->modifiers() == Qt::NoModifier) {
        // Nothing is selected yet: the first arrow key selects the line with the focus frame
        // rather than moving past it.
        setCurrentRow(currentRow());
        event->accept();
    } else {
        QListWidget::keyPressEvent(event);
    }
    if (SelectedRow() >= 0 && SelectedRow() != before) emit Chosen();
}
