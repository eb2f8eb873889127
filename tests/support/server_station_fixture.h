#pragma once
// A station fixture whose tests run on one Firebird server of the suite's own, started for the
// suite (and again when a test stopped it), each test on a database of its own named after it.

#include <gtest/gtest.h>

#include <string>

#include "support/firebird_server.h"

template <class Fixture>
class OnFirebirdServer : public Fixture {
  protected:
    static void SetUpTestSuite() { server_ = new FirebirdServer; }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        Fixture::SetUp();
        if (!server_->Running()) server_->Start();
        server_->UseAsClient();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        this->databaseLocation_ = server_->Location(name + ".gdb");
    }
    static FirebirdServer* server_;
};

template <class Fixture>
FirebirdServer* OnFirebirdServer<Fixture>::server_ = nullptr;
