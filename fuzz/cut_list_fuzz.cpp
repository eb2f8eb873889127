// The cut-list reader on arbitrary files: it takes them or refuses them with the line the
// refusal names, and nothing else (no other exception, no crash, no hang).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "store/cut_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(bytes), size);
    const int lines = static_cast<int>(std::count(file.begin(), file.end(), '\n')) + 1;
    try {
        for (const TCutListItem& item : ReadCutList(file)) {
            if (item.line < 2 || item.line > lines || item.quantity < 1 || item.piece.empty() ||
                item.profile.empty() || item.order.empty())
                std::abort();
        }
    } catch (const ECutList& e) {
        // Every refusal names its line, and the line is in the file.
        if (e.Line() < 1 || e.Line() > lines) std::abort();
        if (std::string_view(e.what()).find("Строка " + std::to_string(e.Line())) ==
            std::string_view::npos)
            std::abort();
    }
    return 0;
}
