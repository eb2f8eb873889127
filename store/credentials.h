#pragma once
// The user name and password the connection presents.
//
// They are settings, not code: the standard client variables ISC_USER and ISC_PASSWORD. The
// user name defaults to "sysdba". There is deliberately no built-in password: the embedded
// engine that opens a local file does not check one, and a server that does check one must be
// given it through ISC_PASSWORD. The password is never logged, shown or put in a message.

#include <optional>
#include <string>

struct TDatabaseCredentials {
    std::string UserName;
    std::optional<std::string> Password;
};

TDatabaseCredentials CredentialsFromEnvironment();
