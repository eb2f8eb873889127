#pragma once
// The operator window's colours, for a workshop: grey for what is normal, colour only for what
// needs attention (a link lost is red; a link gone stale and a machine not homed are amber),
// and every text readable in sunlight from a step away: at least 7:1 against its background
// (WCAG's AAA contrast), checked by a test from these values.
//
//   ContrastRatio(black, white) = 21; ContrastRatio(#404040 stale, #DDDDDD window) ≈ 7.6

#include <QColor>
#include <QPalette>

#include "station/attention.h"

struct TShopColors {
    QColor window;     // the window's grey
    QColor panel;      // fields and lists
    QColor text;       // text on both
    QColor stale;      // a value that is no longer live (position, homing), on both
    QColor amber;      // a line's background when it needs a look
    QColor onAmber;    // its text
    QColor red;        // a line's background when something is wrong
    QColor onRed;      // its text
    QColor button;     // buttons
    QColor onButton;   // their text
    QColor highlight;  // the chosen line and the last scanned item
    QColor onHighlight;
};

const TShopColors& ShopColors();

// The window's palette made of the colours above.
QPalette ShopPalette();

// A line's background and text for its attention.
QColor AttentionBackground(TAttention attention);
QColor AttentionText(TAttention attention);

// WCAG 2 contrast ratio of two colours: (L1 + 0.05) / (L2 + 0.05) of their relative luminances,
// the lighter over the darker; from 1 (the same) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);
