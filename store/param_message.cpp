#include "store/param_message.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "store/fb_status.h"

namespace {

// Firebird's number for the WIN1251 character set.
constexpr unsigned kCharSetWin1251 = 52;
// A VARCHAR's two length bytes leave room for this many bytes of text.
constexpr std::size_t kMaxTextBytes = std::numeric_limits<std::int16_t>::max() - 2;

void CheckValues(unsigned expected, const std::vector<std::string>& values) {
    if (values.size() != expected)
        throw EDatabaseError("Statement has " + std::to_string(expected) + " parameter(s), " +
                             std::to_string(values.size()) + " value(s) given");
    for (const std::string& value : values)
        if (value.size() > kMaxTextBytes) throw EDatabaseError("Parameter value too long");
}

// Every parameter becomes a text: the engine then converts it to the type of its place exactly
// as it would convert a literal there, and refuses it the same way.
Firebird::IMessageMetadata* DescribeAsTexts(Firebird::ThrowStatusWrapper* st,
                                            Firebird::IMessageMetadata* described,
                                            const std::vector<std::string>& values) {
    FbPtr<Firebird::IMetadataBuilder> builder(described->getBuilder(st));
    for (unsigned i = 0; i < values.size(); ++i) {
        builder->setType(st, i, SQL_VARYING + 1);
        builder->setSubType(st, i, 0);
        builder->setScale(st, i, 0);
        builder->setCharSet(st, i, kCharSetWin1251);
        builder->setLength(st, i,
                           static_cast<unsigned>(std::max<std::size_t>(values[i].size(), 1)));
    }
    return builder->getMetadata(st);
}

}  // namespace

TParamMessage::TParamMessage(Firebird::IStatement* statement,
                             const std::vector<std::string>& values) {
    FbCall([&](Firebird::ThrowStatusWrapper* st) {
        FbPtr<Firebird::IMessageMetadata> described(statement->getInputMetadata(st));
        CheckValues(described->getCount(st), values);
        if (values.empty()) return;
        metadata_.reset(DescribeAsTexts(st, described.get(), values));
        buffer_.assign(metadata_->getMessageLength(st), 0);
        for (unsigned i = 0; i < values.size(); ++i) {
            unsigned char* field = buffer_.data() + metadata_->getOffset(st, i);
            const auto length = static_cast<std::uint16_t>(values[i].size());
            std::memcpy(field, &length, sizeof length);
            std::memcpy(field + sizeof length, values[i].data(), values[i].size());
            const std::int16_t notNull = 0;
            std::memcpy(buffer_.data() + metadata_->getNullOffset(st, i), &notNull, sizeof notNull);
        }
    });
}
