/*
 * Turns numbers and operator-typed text into the settings window's Windows-1251 texts and checks
 * which parameter key is the password. Typed text is converted whole; only when that fails is the
 * text walked again, one code point at a time, to name the character that cannot be held.
 */
#include "settings/settings_text.h"

#include <QList>

#include "controller/machine_parameters.h"
#include "text/cp1251.h"
#include "text/numtext.h"

std::string ProfileGridLength(long double displacement) {
    // Example: 12.25 gives whole 12 and tenths RoundHalfEven(2.5) = 2, so 12.2; 12.96 gives 9.6,
    // rounded to 10, so 12 + 1 = 13.
    long double whole = TruncTowardZero(displacement);
    long double tenths = RoundHalfEven((displacement - whole) * 10);
    return FormatGeneral(whole + tenths / 10);
}

bool IsPasswordKey(std::string_view kods) {
    return IsParameterKey(kods, "PWD");
}

namespace {

// Each code point is converted on its own, and the first one whose conversion throws is returned;
// empty when every character converts.
QString FirstForeignCharacter(const QString& text) {
    for (uint code : text.toUcs4()) {
        char32_t one32 = code;
        QString one = QString::fromUcs4(&one32, 1);
        try {
            Utf8ToCp1251(one.toStdString());
        } catch (const ETextEncoding&) {
            return one;
        }
    }
    return {};
}

}  // namespace

std::string TypedText(const QString& text, bool secret) {
    try {
        return Utf8ToCp1251(text.toStdString());
    } catch (const ETextEncoding&) {
        // A password's message neither quotes the text nor names the character, so no part of the
        // secret reaches the box.
        if (secret)
            throw ETextEncoding(
                "Пароль не сохранён: в нём есть знак, которого нет в кодировке Windows-1251");
        QString message = QStringLiteral(
                              "Текст «%1» не сохранён: знака «%2» нет в кодировке "
                              "Windows-1251")
                              .arg(text, FirstForeignCharacter(text));
        throw ETextEncoding(message.toStdString());
    }
}
