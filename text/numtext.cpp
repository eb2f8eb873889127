#include "text/numtext.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "text/convert_error.h"

namespace {

constexpr int kPrecision = 15;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool AllDigits(std::string_view s) {
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// A decimal text of the shape ParseFloat builds ("-123.45e-6"), read with one rounding: its
// significant digits as a whole number of at most 19 digits (exact in the 64-bit mantissa of
// long double), multiplied or divided by a power of ten up to 10^27 (exact as well). Nothing for
// a text outside that range, which from_chars reads instead. (The C++ library of MinGW reads
// long double through double, so this path also keeps the two systems' results the same for
// every text of up to 19 significant digits; beyond that MinGW's may be off in the last bit.)
std::optional<long double> ExactDecimal(std::string_view normal) {
    const bool negative = !normal.empty() && normal.front() == '-';
    if (negative) normal.remove_prefix(1);
    const std::size_t e = normal.find('e');
    std::string_view mantissa = normal.substr(0, e);
    long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view exp = normal.substr(e + 1);
        const bool expNegative = !exp.empty() && exp.front() == '-';
        if (!exp.empty() && (exp.front() == '-' || exp.front() == '+')) exp.remove_prefix(1);
        if (exp.size() > 4) return std::nullopt;
        for (char c : exp) exponent = exponent * 10 + (c - '0');
        if (expNegative) exponent = -exponent;
    }
    std::string digits;
    for (std::size_t i = 0; i < mantissa.size(); ++i) {
        if (mantissa[i] == '.') {
            exponent -= static_cast<long>(mantissa.size() - i - 1);  // the fraction's digits
            continue;
        }
        if (digits.empty() && mantissa[i] == '0') continue;
        digits += mantissa[i];
    }
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    if (digits.empty()) return negative ? -0.0L : 0.0L;
    if (digits.size() > 19 || exponent < -27 || exponent > 27) return std::nullopt;
    std::uint64_t whole = 0;
    for (char c : digits) whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
    long double power = 1;
    for (long i = 0; i < (exponent < 0 ? -exponent : exponent); ++i) power *= 10;
    const long double value = exponent < 0 ? static_cast<long double>(whole) / power
                                           : static_cast<long double>(whole) * power;
    return negative ? -value : value;
}

}  // namespace

std::string FormatGeneral(long double value, char separator) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";

    // 15 significant digits, correctly rounded, independent of the C locale.
    char buf[64];
    auto res =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, kPrecision - 1);
    std::string_view sci(buf, res.ptr - buf);  // [-]d.dddddddddddddde[+-]XX
    bool negative = sci.front() == '-';
    if (negative) sci.remove_prefix(1);
    size_t epos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, epos))
        if (c != '.') digits += c;
    int exponent = std::atoi(std::string(sci.substr(epos + 1)).c_str());
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = negative ? "-" : "";
    int integerDigits = exponent + 1;
    if (integerDigits > kPrecision || exponent < -5) {
        out += digits[0];
        if (digits.size() > 1) {
            out += separator;
            out += digits.substr(1);
        }
        out += 'E';
        out += std::to_string(exponent);
        return out;
    }
    if (integerDigits <= 0) {
        out += '0';
        out += separator;
        out.append(static_cast<size_t>(-integerDigits), '0');
        out += digits;
        return out;
    }
    if (digits.size() <= static_cast<size_t>(integerDigits)) {
        out += digits;
        out.append(integerDigits - digits.size(), '0');
        return out;
    }
    out += digits.substr(0, integerDigits);
    out += separator;
    out += digits.substr(integerDigits);
    return out;
}

std::string FormatInteger(std::int64_t value) {
    return std::to_string(value);
}

long double ParseFloat(std::string_view text, char separator) {
    std::string_view s = TrimBlanks(text);
    // Shape: [sign] digits [sep digits] [(e|E) [sign] digits], with at least one mantissa digit.
    size_t i = 0;
    std::string normal;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') normal += '-';
        ++i;
    }
    size_t mantissaDigits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        normal += s[i++];
        ++mantissaDigits;
    }
    if (i < s.size() && s[i] == separator) {
        normal += '.';
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            normal += s[i++];
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) throw EConvertError::NotFloat(text);
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        normal += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) normal += s[i++];
        std::string_view exp = s.substr(i);
        if (exp.empty() || !AllDigits(exp)) throw EConvertError::NotFloat(text);
        normal += exp;
        i = s.size();
    }
    if (i != s.size()) throw EConvertError::NotFloat(text);

    if (auto exact = ExactDecimal(normal)) return *exact;
    long double value = 0;
    auto res = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (res.ec != std::errc() || res.ptr != normal.data() + normal.size())
        throw EConvertError::NotFloat(text);
    return value;
}

std::int32_t ParseInt32(std::string_view text) {
    std::string_view s = text;
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || !AllDigits(s)) throw EConvertError::NotInteger(text);
    std::int64_t value = 0;
    for (char c : s) {
        value = value * 10 + (c - '0');
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            throw EConvertError::NotInteger(text);
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) throw EConvertError::NotInteger(text);
    return static_cast<std::int32_t>(value);
}

std::string ReplaceChar(std::string_view text, char from, char to) {
    std::string out(text);
    for (char& c : out)
        if (c == from) c = to;
    return out;
}

long double RoundHalfEven(long double value) {
    // nearbyintl rounds in the current mode; the station never changes it from to-nearest,
    // which breaks ties toward the even neighbour.
    return std::nearbyintl(value);
}

long double TruncTowardZero(long double value) {
    return std::truncl(value);
}

long double RoundToTenth(long double value) {
    return RoundHalfEven(value * 10) / 10;
}
