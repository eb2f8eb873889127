#pragma once
// The user name and password the connection presents.
//
// They are settings, not code: the standard client variables ISC_USER and ISC_PASSWORD, with
// the stations' defaults "sysdba" and "quillsand" when unset. The embedded engine that opens a
// local file does not check the password; a server does. The password is never logged, shown or
// put in a message.

#include <string>

struct TDatabaseCredentials {
    std::string UserName;
    std::string Password;
};

TDatabaseCredentials CredentialsFromEnvironment();
