/*
 * Builds the Firebird database parameter block for an attach or a create with the client's XPB
 * builder. The ThrowStatusWrapper makes any failing builder call throw. The result is the block's
 * raw bytes.
 */
#include "store/connection_params.h"

#include <firebird/Interface.h>

#include "store/fb_ptr.h"
#include "store/fb_status.h"

namespace {
constexpr const char* kCharacterSet = "WIN1251";
constexpr int kDialect = 3;
}  // namespace

std::vector<unsigned char> ConnectionParams(const TDatabaseCredentials& credentials,
                                            TConnectPurpose purpose) {
    return FbCall([&](Firebird::ThrowStatusWrapper* st) {
        FbPtr<Firebird::IXpbBuilder> dpb(FbMaster()->getUtilInterface()->getXpbBuilder(
            st, Firebird::IXpbBuilder::DPB, nullptr, 0));
        dpb->insertString(st, isc_dpb_user_name, credentials.UserName.c_str());
        dpb->insertString(st, isc_dpb_password, credentials.Password.c_str());
        dpb->insertString(st, isc_dpb_lc_ctype, kCharacterSet);
        dpb->insertInt(st, isc_dpb_sql_dialect, kDialect);
        // Only a create sets the new database's default character set, also to WIN1251.
        if (purpose == TConnectPurpose::Create)
            dpb->insertString(st, isc_dpb_set_db_charset, kCharacterSet);
        // The buffer belongs to the builder, so its bytes are copied into the vector before the
        // lambda returns.
        const unsigned char* bytes = dpb->getBuffer(st);
        return std::vector<unsigned char>(bytes, bytes + dpb->getBufferLength(st));
    });
}
