#pragma once
// The database parameter block of an attach or a create.

#include <vector>

#include "store/credentials.h"

enum class TConnectPurpose { Attach, Create };

// User name, password (only when one is set), character set WIN1251 and dialect 3; a create
// also makes WIN1251 the database's default character set.
std::vector<unsigned char> ConnectionParams(const TDatabaseCredentials& credentials,
                                            TConnectPurpose purpose);
