/*
 * Converts between the Windows-1251 bytes the domain keeps and the QStrings the widgets show. Only
 * ToCp1251 may throw. The other conversions fall back to Latin-1 or "?" so that showing a text
 * never fails.
 */
#include "station/ui_text.h"

#include <QStringDecoder>

#include "text/cp1251.h"

QString FromCp1251(std::string_view text) {
    try {
        // Latin-1 maps each byte to one character, so the fallback keeps the text's length.
        return QString::fromStdString(Cp1251ToUtf8(text));
    } catch (const ETextEncoding&) {
        // The one byte the code page leaves unassigned; show the rest.
        return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    }
}

std::string ToCp1251(const QString& text) {
    return Utf8ToCp1251(text.toStdString());
}

// Tries each character alone and puts '?' in place of any that Windows-1251 cannot hold, such as
// "漢".
std::string ToCp1251Replacing(const QString& text) {
    QString kept;
    for (QChar c : text) {
        try {
            ToCp1251(QString(c));
            kept += c;
        } catch (const ETextEncoding&) {
            kept += QChar('?');
        }
    }
    return ToCp1251(kept);
}

QString MessageText(std::string_view message) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(message.data(), qsizetype(message.size())));
    // The decoder is stateless, so hasError covers the whole message. Invalid UTF-8 is then read
    // as Windows-1251.
    if (!utf8.hasError()) return text;
    return FromCp1251(message);
}

QString QuoteForOperator(std::string_view bytes, qsizetype maxChars) {
    // Windows-1251 has one byte per character, so reading maxChars+1 bytes shows whether the text
    // is longer. With the default 60, 61 characters are cut to 60 plus "…".
    QString text = FromCp1251(bytes.substr(0, static_cast<std::size_t>(maxChars) + 1));
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control) c = QChar(0x00B7);
    if (text.size() > maxChars) text = text.left(maxChars) + QChar(0x2026);
    return text;
}
