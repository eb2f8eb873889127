#pragma once
// A thread of the station's own: created suspended and started explicitly, with a priority, a
// synchronous call onto the main thread, and a wait for its end that keeps serving such calls,
// so a thread blocked in a hand-over and a main thread waiting for it never wait on each other.

#include <atomic>
#include <functional>
#include <thread>

class TThread {
  public:
    TThread() = default;
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    void Start();
    // Blocks until the thread body has returned. On the main thread it serves synchronous calls
    // and sent messages meanwhile.
    void WaitFor();
    bool Finished() const { return finished_.load(); }
    int Priority() const { return priority_; }
    void SetPriority(int priority) { priority_ = priority; }

  protected:
    virtual void Execute() = 0;
    // Runs `work` on the main thread; the thread blocks until it has run.
    void Synchronize(const std::function<void()>& work);

  private:
    std::thread thread_;
    std::atomic<bool> finished_{false};
    int priority_ = 0;
};
