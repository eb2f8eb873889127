/*
 * Converts between strict UTF-8 and Windows-1251 through one table for the bytes 0x80 to 0xFF,
 * plus ASCII below it. Decoding goes through NextChar, which advances an index one character at a
 * time. Encoding looks each character up in that table. Any unmappable character or malformed
 * input throws ETextEncoding quoting the whole text, so nothing is ever replaced. Upper-casing
 * works byte by byte on Windows-1251 text.
 */
#include "text/cp1251.h"

#include <array>
#include <cstdint>

namespace {

// The characters of bytes 0x80 to 0xFF; 0 for 0x98, which the code page leaves unassigned.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// The message quotes the whole input rather than the offending character; [[noreturn]] lets
// callers skip an else branch after the call.
[[noreturn]] void Unwritable(std::string_view text) {
    throw ETextEncoding("The text cannot be written in the Windows-1251 code page: \"" +
                        std::string(text) + "\"");
}

// The byte of a character, 0 when the code page lacks it (NUL itself is 0 too, and maps).
unsigned char ByteOf(char32_t c) {
    // Below 0x80 the code page matches ASCII, so the code point is the byte.
    if (c < 0x80) return static_cast<unsigned char>(c);
    // A linear search over the 128 entries; the zero check keeps the unassigned slot from matching
    // anything.
    for (std::size_t i = 0; i < kHighHalf.size(); ++i)
        if (kHighHalf[i] != 0 && kHighHalf[i] == c) return static_cast<unsigned char>(0x80 + i);
    // Callers tell this result from a real NUL by checking that the character itself is not 0.
    return 0;
}

// One to three bytes are enough because every table value is a char16_t below 0x10000; for
// example, 0x7FF becomes 0xDF 0xBF.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The next character of a UTF-8 text, strictly: no overlong forms, no surrogates, nothing
// beyond U+10FFFF, no cut-off sequence. False when the bytes are not UTF-8.
bool NextChar(std::string_view text, std::size_t& at, char32_t& c) {
    // The caller guarantees that at < text.size().
    const auto lead = static_cast<unsigned char>(text[at]);
    int more;
    char32_t least;
    if (lead < 0x80) {
        c = lead;
        ++at;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        // The lead byte's prefix gives the number of continuation bytes; least is the smallest
        // code point that needs this length, which is used to reject overlong forms.
        more = 1, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3, c = lead & 0x07, least = 0x10000;
    } else {
        return false;
    }
    // The continuation bytes occupy indices at+1 to at+more and must all lie inside the text: with
    // at=0, more=1 and size 1, this check rejects the cut-off sequence.
    if (at + static_cast<std::size_t>(more) >= text.size()) return false;
    for (int i = 1; i <= more; ++i) {
        const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
        // Every continuation byte must have the form 10xxxxxx.
        if ((next & 0xC0) != 0x80) return false;
        c = c << 6 | (next & 0x3F);
    }
    // C0 AF decodes to 0x2F, which is below the least value of 0x80 for two bytes, so it is
    // rejected as overlong.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    // The index advances only on success, so on failure it still points at the bad lead byte.
    at += static_cast<std::size_t>(more) + 1;
    return true;
}

}  // namespace

// An empty text counts as UTF-8.
bool IsUtf8(std::string_view bytes) {
    char32_t c;
    for (std::size_t at = 0; at < bytes.size();)
        if (!NextChar(bytes, at, c)) return false;
    return true;
}

// Each character takes at least one UTF-8 byte and yields exactly one output byte, so the input
// size bounds the output.
std::string Utf8ToCp1251(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        char32_t c;
        if (!NextChar(utf8, at, c)) Unwritable(utf8);
        const unsigned char b = ByteOf(c);
        // A zero byte for a non-zero character means the code page lacks it; NUL itself passes
        // through as byte 0.
        if (b == 0 && c != 0) Unwritable(utf8);
        out += static_cast<char>(b);
    }
    return out;
}

std::string Cp1251ToUtf8(std::string_view cp1251) {
    std::string out;
    // Only a size hint: table characters at or above 0x800 take three bytes each, so the string
    // may grow beyond this.
    out.reserve(cp1251.size() * 2);
    for (char ch : cp1251) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out += ch;
            continue;
        }
        const char16_t c = kHighHalf[b - 0x80];
        // Only 0x98 has a zero entry, so only that byte fails.
        if (c == 0) Unwritable(cp1251);
        AppendUtf8(out, c);
    }
    return out;
}

// Latin letters, and Cyrillic letters whose lower-case byte is listed below, are mapped to their
// upper-case bytes; every other byte, including upper-case letters, is copied unchanged.
std::string UpperCp1251(std::string_view cp1251) {
    std::string out(cp1251);
    for (char& ch : out) {
        auto c = static_cast<unsigned char>(ch);
        if (c >= 'a' && c <= 'z')
            c -= 32;
        else if (c >= 0xE0)  // а..я
            c -= 32;
        else if (c == 0xB8)  // ё
            c = 0xA8;
        else if (c == 0xA2)  // ў
            c = 0xA1;
        else if (c == 0xB3)  // і
            c = 0xB2;
        else if (c == 0xBF)  // ї
            c = 0xAF;
        else if (c == 0xBA)  // є
            c = 0xAA;
        else if (c == 0xBC)  // ј
            c = 0xA3;
        else if (c == 0xBE)  // ѕ
            c = 0xBD;
        else if (c == 0xB4)  // ґ
            c = 0xA5;
        else if (c == 0x9A || c == 0x9C || c == 0x9D || c == 0x9E || c == 0x9F)  // љ ќ ћ џ
            c -= 0x10;
        else if (c == 0x83)  // ѓ
            c = 0x81;
        else if (c == 0x90)  // ђ
            c = 0x80;
        ch = static_cast<char>(c);
    }
    return out;
}

// Replacing 0x98 first removes the only byte that Cp1251ToUtf8 refuses, so this call never throws.
std::string Cp1251ToUtf8Shown(std::string_view cp1251) {
    std::string text(cp1251);
    for (char& c : text)
        if (static_cast<unsigned char>(c) == 0x98) c = '?';
    return Cp1251ToUtf8(text);
}
