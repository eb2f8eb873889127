#pragma once
// A drill of the line: the station on ctlsim, homed, with its writes noted as they go onto the
// line, and at the end the figures of the line once everything written has reached ctlsim's log.

#include <memory>

#include "drill_measures.h"
#include "support/line_writes.h"
#include "support/station_fixture.h"

class LineDrillTest : public StationTest {
  protected:
    void TearDown() override;

    // Simulator, database, station; the writes are noted from here on; then the homing button,
    // and the wait for the controller to report the machine homed.
    void StartHomedStation();
    // Stops the poll, lets the line fall quiet and measures it.
    LineFigures QuietLineFigures();

    std::unique_ptr<LineWrites> writes;
};
