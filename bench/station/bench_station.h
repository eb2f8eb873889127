#pragma once
// The station test fixture driven from a program rather than by GoogleTest: a settings database
// in a temporary folder and an operator window started on ctlsim or on a given device.

#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "support/station_fixture.h"

class BenchStation : public StationTest {
  public:
    BenchStation() { SetUp(); }
    ~BenchStation() override { TearDown(); }
    void TestBody() override {}

    // Starts ctlsim and a station on it; returns the wall time of FormCreate in ms.
    double StartOnSimulator();
    // Starts a station on `device`; returns the wall time of FormCreate in ms. Without
    // `journal` the station runs as where it may not make the journal's table: it keeps none.
    double StartOnDevice(const std::string& device, bool journal = true);

    TForm1& Form() { return *form; }
    // The first dialog the station showed, empty when none.
    QString FirstDialog() const;

    using StationTest::ChooseProfile;
    using StationTest::ProfileCount;
    using StationTest::Serve;
    using StationTest::Station;
    using StationTest::WaitUntil;

  private:
    double TimedStart();
};
