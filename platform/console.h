#pragma once
// The console of a program.

#include <functional>
#include <memory>
#include <string_view>

// A window program has no console of its own on Windows: started from one, it writes its
// standard output and error there, so --help, --version and error lines reach the user. Does
// nothing where the streams lead somewhere already (always on POSIX).
void AttachParentConsole();

// What is typed on (or piped into) standard input, handed to the main thread as it comes, and
// its end, once. POSIX watches the descriptor in the main loop; Windows reads it on a thread of
// its own (a console handle cannot be watched by the loop).
class TConsoleInput {
  public:
    using BytesHandler = std::function<void(std::string_view bytes)>;
    TConsoleInput(BytesHandler onBytes, std::function<void()> onEnd);
    ~TConsoleInput();
    TConsoleInput(const TConsoleInput&) = delete;
    TConsoleInput& operator=(const TConsoleInput&) = delete;

  private:
    class Backend;
    std::shared_ptr<Backend> backend_;
};
