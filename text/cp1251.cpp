#include "text/cp1251.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace {

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using Converter = std::unique_ptr<void, IconvCloser>;

// One converter per direction and thread, opened on first use (the window converts every status
// report) and put back in its initial state before each text.
iconv_t Ready(Converter& slot, const char* to, const char* from) {
    if (!slot) {
        iconv_t raw = iconv_open(to, from);
        if (raw == reinterpret_cast<iconv_t>(-1))
            throw ETextEncoding(std::string("no conversion from ") + from + " to " + to);
        slot.reset(raw);
    }
    iconv_t cd = static_cast<iconv_t>(slot.get());
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return cd;
}

std::string Convert(std::string_view in, iconv_t cd) {
    std::string out(in.size() * 4 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) {
        if (errno == EILSEQ || errno == EINVAL)
            throw ETextEncoding("The text cannot be written in the Windows-1251 code page: \"" +
                                std::string(in) + "\"");
        throw ETextEncoding("Text conversion failed");
    }
    out.resize(out.size() - dstLeft);
    return out;
}

}  // namespace

std::string Utf8ToCp1251(std::string_view utf8) {
    thread_local Converter cd;
    return Convert(utf8, Ready(cd, "CP1251", "UTF-8"));
}

std::string Cp1251ToUtf8(std::string_view cp1251) {
    thread_local Converter cd;
    return Convert(cp1251, Ready(cd, "UTF-8", "CP1251"));
}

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
