#include "store/fb_status.h"

#include <string>
#include <vector>

EDatabaseError ErrorFromStatus(Firebird::IStatus* status) {
    // formatStatus truncates to the buffer; engine messages are a few lines at most.
    std::vector<char> text(8192);
    FbMaster()->getUtilInterface()->formatStatus(text.data(), static_cast<unsigned>(text.size()),
                                                 status);
    const intptr_t* errors = status->getErrors();
    long code = (errors && errors[0] == isc_arg_gds) ? static_cast<long>(errors[1]) : 0;
    return EDatabaseError(std::string(text.data()), code);
}
