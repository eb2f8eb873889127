// The operator window's look: every text at least 7:1 against its background (WCAG AAA), in
// every state a line can be in, and colour only where something needs attention.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>

#include "station/shop_palette.h"
#include "support/station_fixture.h"

namespace {

// ContrastRatio is symmetric, so the argument order does not matter: black and white give 21
// either way, a colour against itself gives 1, and grey 0x76 on white comes out near 4.54.
TEST(Look, ContrastRatioIsWcags) {
    EXPECT_DOUBLE_EQ(ContrastRatio(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(Qt::white, Qt::black), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77)), 1.0);
    EXPECT_NEAR(ContrastRatio(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);
}

// Every text colour is paired with each background it can be drawn on, including stale text on
// both window and panel. A failing pair is named by both colours' hex names.
TEST(Look, EveryPairOfThePaletteReadsAtSevenToOne) {
    const TShopColors& c = ShopColors();
    const std::pair<QColor, QColor> pairs[] = {
        {c.text, c.window},    {c.text, c.panel},      {c.stale, c.window},
        {c.stale, c.panel},    {c.onAmber, c.amber},   {c.onRed, c.red},
        {c.onButton, c.button}, {c.onHighlight, c.highlight}};
    for (const auto& [text, back] : pairs)
        EXPECT_GE(ContrastRatio(text, back), 7.0) << text.name().toStdString() << " on "
                                                  << back.name().toStdString();
}

// The text colour against the background colour each control is drawn with.
double ContrastOf(const QWidget* w) {
    // The palette roles compared depend on the widget kind. Buttons and combo boxes use ButtonText
    // on Button, line edits and item views use Text on Base, and anything else, such as a label,
    // uses WindowText on Window.
    const QPalette& p = w->palette();
    if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w))
        return ContrastRatio(p.color(QPalette::ButtonText), p.color(QPalette::Button));
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractItemView*>(w))
        return ContrastRatio(p.color(QPalette::Text), p.color(QPalette::Base));
    return ContrastRatio(p.color(QPalette::WindowText), p.color(QPalette::Window));
}

class LookTest : public StationTest {};

TEST_F(LookTest, EveryTextOfTheWindowReadsAtSevenToOneInEveryState) {
    MakeDatabase();
    StartStation();
    // The states are: all well; both lines amber with a stale position; a red link over an amber
    // homing line; and amber homing alone on a fresh link.
    const struct {
        TAttention link, homed;
        bool stale;
    } states[] = {{TAttention::kNone, TAttention::kNone, false},
                  {TAttention::kAmber, TAttention::kAmber, true},
                  {TAttention::kRed, TAttention::kAmber, true},
                  {TAttention::kNone, TAttention::kAmber, false}};
    for (const auto& s : states) {
        // ShowLink repaints both status lines and the staleness of the position, so each state is
        // checked on the whole window as it then looks.
        form->ShowLink(QStringLiteral("Связь"), s.link, QStringLiteral("Обнуление"), s.homed,
                       s.stale);
        int texts = 0;
        // findChildren walks every descendant, not just direct children. Only widget kinds that
        // show text are counted and checked.
        for (QWidget* w : form->findChildren<QWidget*>()) {
            if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w) &&
                !qobject_cast<QLineEdit*>(w) && !qobject_cast<QAbstractItemView*>(w) &&
                !qobject_cast<QComboBox*>(w))
                continue;
            ++texts;
            EXPECT_GE(ContrastOf(w), 7.0) << w->metaObject()->className() << " "
                                          << w->objectName().toStdString();
        }
        // At least 20 texts must be checked, so a form that is empty or only partly built cannot
        // pass by having nothing to check.
        EXPECT_GE(texts, 20);
    }
    // Colour only for attention: all well is grey.
    form->ShowLink(QStringLiteral("Связь"), TAttention::kNone, QStringLiteral("Обнуление"),
                   TAttention::kNone, false);
    // With nothing needing attention, the link line keeps the plain window grey.
    EXPECT_EQ(form->LinkLine->palette().color(QPalette::Window), ShopColors().window);
    form->ShowLink(QStringLiteral("Связь"), TAttention::kRed, QStringLiteral("Обнуление"),
                   TAttention::kAmber, true);
    EXPECT_EQ(form->LinkLine->palette().color(QPalette::Window), ShopColors().red);
    EXPECT_EQ(form->HomedLine->palette().color(QPalette::Window), ShopColors().amber);
}

}  // namespace
