/*
 * Builds the connection's user name and password from ISC_USER and ISC_PASSWORD over fixed
 * defaults.
 */
#include "store/credentials.h"

#include <cstdlib>

TDatabaseCredentials CredentialsFromEnvironment() {
    TDatabaseCredentials credentials{"sysdba", "quillsand"};
    if (const char* user = std::getenv("ISC_USER"); user && *user) credentials.UserName = user;
    // Unlike the user name, a password that is set but empty is kept.
    if (const char* password = std::getenv("ISC_PASSWORD")) credentials.Password = password;
    return credentials;
}
