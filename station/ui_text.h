#pragma once
// Texts at the widget boundary: the domain keeps Windows-1251 bytes, widgets show Unicode.

#include <QString>
#include <string>
#include <string_view>

QString FromCp1251(std::string_view text);
// Throws ETextEncoding when Windows-1251 cannot hold the text.
std::string ToCp1251(const QString& text);
// The same for a text of the station's own (a message for the journal, a host name): what the
// code page lacks becomes "?".
std::string ToCp1251Replacing(const QString& text);
// An error message for display: UTF-8 when it is valid UTF-8, otherwise read as Windows-1251
// (a conversion error quotes the database's text as it was stored).
QString MessageText(std::string_view message);
// Bytes from the line quoted in a message: read as Windows-1251, control characters shown as
// "·", cut to `maxChars` characters with "…" when longer.
QString QuoteForOperator(std::string_view bytes, qsizetype maxChars = 60);
