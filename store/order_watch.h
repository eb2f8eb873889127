#pragma once
// What a station knows of the orders: the profile codes and the items of the open orders, read
// every kRefreshMs (and at once when asked) on a thread of its own with its own connection, so
// the operator window never waits for the database and sees another station's counts within a
// few seconds. A database without the order tables gains them at the first read; where they
// cannot be made, the watch tells OnDisabled why, once, and reads nothing more.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "store/orders.h"

struct TOrderBoard {
    std::vector<std::pair<std::string, std::string>> codes;  // code, profile (Windows-1251)
    std::vector<TOrderItem> items;                           // of the open orders

    bool operator==(const TOrderBoard&) const = default;
};

class TOrderWatch {
  public:
    static constexpr int kRefreshMs = 2000;

    // Both callbacks run on the watch's thread.
    TOrderWatch(std::string location, std::function<void(TOrderBoard)> onBoard,
                std::function<void(const std::string&)> onDisabled);
    ~TOrderWatch();
    TOrderWatch(const TOrderWatch&) = delete;
    TOrderWatch& operator=(const TOrderWatch&) = delete;

    // Reads again now (after an import, a change of codes).
    void Refresh();

  private:
    void Run();

    std::string location_;
    std::function<void(TOrderBoard)> onBoard_;
    std::function<void(const std::string&)> onDisabled_;
    std::mutex mu_;
    std::condition_variable wake_;
    bool refresh_ = true;
    bool stopping_ = false;
    std::thread thread_;
};
