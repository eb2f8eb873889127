#pragma once
// Busy processes that keep every core loaded while a drill runs, as a build beside the station
// would. Each spins at the drill's own priority until the load ends, and dies with the drill
// if the drill dies first.

#include <sys/types.h>

#include <vector>

class CpuLoad {
  public:
    // Starts `perCore` busy processes for each core.
    explicit CpuLoad(int perCore = 2);
    ~CpuLoad();
    CpuLoad(const CpuLoad&) = delete;
    CpuLoad& operator=(const CpuLoad&) = delete;

    int Processes() const { return static_cast<int>(pids_.size()); }

  private:
    void Stop();

    std::vector<pid_t> pids_;
};
