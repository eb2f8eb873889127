/*
 * Sets up a homed station whose writes are noted from start-up, and measures the line once the
 * poll stops; TearDown drops the noting before the station.
 */
#include "line_drill.h"

void LineDrillTest::TearDown() {
    writes.reset();  // before the station whose port it listens to
    StationTest::TearDown();
}

void LineDrillTest::StartHomedStation() {
    StartSimulator();
    MakeDatabase();
    StartStation();
    writes = std::make_unique<LineWrites>(Station().ComPort);
    form->SpeedButton6->click();
    ASSERT_TRUE(WaitUntil([&] { return Station().stationState.HomeOk == 1; }, 10000));
}

LineFigures LineDrillTest::QuietLineFigures() {
    Station().InputSensor.stop();
    Serve(300);
    return MeasureLine(writes->All(), Line());
}
