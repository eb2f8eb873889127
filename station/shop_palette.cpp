/*
 * Defines the workshop colours once and builds the window palette and the attention colours from
 * them. ContrastRatio computes the WCAG 2 ratio from each colour's relative luminance. It works on
 * the colours as given, independent of the palette.
 */
#include "station/shop_palette.h"

#include <algorithm>
#include <cmath>

namespace {

double Linear(double channel) {
    // sRGB decoding of one 0 to 1 channel into linear light, as WCAG's relative luminance defines
    // it.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c) {
    // The weights follow the eye's sensitivity, so green counts far more than blue.
    return 0.2126 * Linear(c.redF()) + 0.7152 * Linear(c.greenF()) + 0.0722 * Linear(c.blueF());
}

}  // namespace

const TShopColors& ShopColors() {
    // A function-local static, built on the first call and shared by every later one.
    static const TShopColors colors{
        QColor(0xDD, 0xDD, 0xDD),  // window
        QColor(0xF2, 0xF2, 0xF2),  // panel
        QColor(0x00, 0x00, 0x00),  // text
        QColor(0x40, 0x40, 0x40),  // stale
        QColor(0xFF, 0xB3, 0x00),  // amber
        QColor(0x00, 0x00, 0x00),  // on amber
        QColor(0x9E, 0x00, 0x00),  // red
        QColor(0xFF, 0xFF, 0xFF),  // on red
        QColor(0xBF, 0xBF, 0xBF),  // button
        QColor(0x00, 0x00, 0x00),  // on button
        QColor(0x1F, 0x3A, 0x5F),  // highlight
        QColor(0xFF, 0xFF, 0xFF),  // on highlight
    };
    return colors;
}

QPalette ShopPalette() {
    const TShopColors& c = ShopColors();
    QPalette p;
    p.setColor(QPalette::Window, c.window);
    p.setColor(QPalette::WindowText, c.text);
    // Fields, lists and tooltips all use the panel colour, so the same text colour serves on every
    // background.
    p.setColor(QPalette::Base, c.panel);
    p.setColor(QPalette::AlternateBase, c.panel);
    p.setColor(QPalette::Text, c.text);
    p.setColor(QPalette::Button, c.button);
    p.setColor(QPalette::ButtonText, c.onButton);
    p.setColor(QPalette::Highlight, c.highlight);
    p.setColor(QPalette::HighlightedText, c.onHighlight);
    p.setColor(QPalette::ToolTipBase, c.panel);
    p.setColor(QPalette::ToolTipText, c.text);
    p.setColor(QPalette::PlaceholderText, c.stale);
    // A disabled control keeps readable text: it says what it would do.
    p.setColor(QPalette::Disabled, QPalette::ButtonText, c.stale);
    p.setColor(QPalette::Disabled, QPalette::WindowText, c.stale);
    p.setColor(QPalette::Disabled, QPalette::Text, c.stale);
    return p;
}

QColor AttentionBackground(TAttention attention) {
    switch (attention) {
        case TAttention::kAmber:
            return ShopColors().amber;
        case TAttention::kRed:
            return ShopColors().red;
        case TAttention::kNone:
            break;
    }
    // kNone, and any value outside the listed cases, falls back to the window's normal colours.
    return ShopColors().window;
}

QColor AttentionText(TAttention attention) {
    switch (attention) {
        case TAttention::kAmber:
            return ShopColors().onAmber;
        case TAttention::kRed:
            return ShopColors().onRed;
        case TAttention::kNone:
            break;
    }
    return ShopColors().text;
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    // Lighter over darker, so the order of arguments does not matter: black has luminance 0 and
    // white 1, giving 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
