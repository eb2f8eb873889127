#pragma once
// Whether something accepts TCP connections at a host and port, found out within a deadline;
// the connection is closed at once.

#include <string>

struct TcpProbe {
    enum class Result { kConnected, kUnknownHost, kRefused, kTimedOut, kFailed };
    Result result = Result::kFailed;
    std::string detail;  // the system's words for kUnknownHost and kFailed
};

TcpProbe ProbeTcp(const std::string& host, const std::string& port, int timeoutMs);
