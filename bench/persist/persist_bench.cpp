// A port's settings through the two stores, every group selected (29 keys). Saving is bounded
// by flushing the file to the disk; the key-by-key case shows what a save costs when each value
// is stored on its own, as happens without a batch.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ini_file.h"
#include "platform/registry.h"
#include "serial/com_port.h"
#include "support/temp_folder.h"

namespace {

// Selecting all six groups makes every save and load cover the full key set.
const TStoredProps kAllGroups{spBasic, spFlowControl, spBuffer, spTimeouts, spParity, spOthers};

void Prepare(TComPort& port) {
    port.SetName("ComPort");
    port.SetStoredProps(kAllGroups);
    port.SetBaudRate(brCustom);
    port.SetCustomBaudRate(250000);
    port.FlowControl().SetFlowControl(fcHardware);
}

// The file is opened once, so after the first iteration each save overwrites keys that already
// exist.
void BM_SaveToIni(benchmark::State& state) {
    TempFolder folder;
    TComPort port;
    Prepare(port);
    TIniFile file(folder.File("port.ini"));
    for (auto _ : state) port.SaveToIni(file);
}

// Writes 29 integers under section "ComPort", keys "Key0" to "Key28", one WriteInteger call at a
// time, as a baseline for BM_SaveToIni.
void BM_IniKeyByKey(benchmark::State& state) {
    TempFolder folder;
    TIniFile file(folder.File("port.ini"));
    for (auto _ : state)
        for (int i = 0; i < 29; ++i) file.WriteInteger("ComPort", "Key" + std::to_string(i), i);
}

void BM_LoadFromIni(benchmark::State& state) {
    TempFolder folder;
    TComPort port;
    Prepare(port);
    TIniFile file(folder.File("port.ini"));
    // Saved once before timing, so every load finds all the keys present.
    port.SaveToIni(file);
    TComPort loaded;
    // The name and groups must match the saved port, or the load would look in another section or
    // for other keys.
    loaded.SetName("ComPort");
    loaded.SetStoredProps(kAllGroups);
    for (auto _ : state) loaded.LoadFromIni(file);
}

void BM_SaveToRegistry(benchmark::State& state) {
    TempFolder folder;
    TComPort port;
    Prepare(port);
    TRegistry registry(folder.File("store.reg"));
    // Created and opened before the loop. Both save and load then work under this key.
    registry.OpenKey("Software\\Talvo\\ComPort", true);
    for (auto _ : state) port.SaveToRegistry(registry);
}

void BM_LoadFromRegistry(benchmark::State& state) {
    TempFolder folder;
    TComPort port;
    Prepare(port);
    TRegistry registry(folder.File("store.reg"));
    registry.OpenKey("Software\\Talvo\\ComPort", true);
    port.SaveToRegistry(registry);
    TComPort loaded;
    // No name is set. The stored groups decide which values are read from the open key.
    loaded.SetStoredProps(kAllGroups);
    for (auto _ : state) loaded.LoadFromRegistry(registry);
}

}  // namespace

// Every case is reported in microseconds, since each iteration is one full save, load or run of 29
// writes.
BENCHMARK(BM_SaveToIni)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IniKeyByKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadFromIni)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveToRegistry)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadFromRegistry)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
