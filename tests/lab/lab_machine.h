#pragma once
// The lab machine: QEMU (TCG) boots Debian's kernel from the lab image with the host's root
// read-only over 9p, and gives it two serial lines whose host ends are pseudo-terminals:
//
//   guest /dev/ttyS1     an emulated 16550 UART (8250 driver)       host end UartEnd()
//   guest /dev/ttyUSB0   an emulated FTDI adapter on xHCI (ftdi_sio) host end AdapterEnd()
//
// The machine holds both host ends open, so the adapter stays attached (QEMU attaches it only
// while its host end is open) and the host's terminal never echoes the guest's bytes back; a
// controller simulator opens the same ends beside it. The adapter can be pulled and plugged
// back as a USB disconnect and reconnect. QEMU's messages and the guest's console go to files
// in the image folder, for diagnosis.

#include <sys/types.h>

#include <memory>
#include <string>

#include "guest_shell.h"
#include "held_terminal.h"
#include "qemu_monitor.h"
#include "support/temp_folder.h"

class LabMachine {
  public:
    // Boots from `imageDir` (vmlinuz, initramfs.gz, made by scripts/lab-image.sh); the guest
    // runs `agentScript` (a path in the host's root) as its command agent. Returns once the
    // agent serves and the adapter has attached. Throws std::runtime_error, with the logs'
    // tails, when the machine does not come up.
    LabMachine(const std::string& imageDir, const std::string& agentScript);
    // Quits QEMU, and kills it when it does not end.
    ~LabMachine();
    LabMachine(const LabMachine&) = delete;
    LabMachine& operator=(const LabMachine&) = delete;

    const std::string& UartEnd() const { return uartEnd_; }
    const std::string& AdapterEnd() const { return adapterEnd_; }

    // Runs a shell command in the guest (see GuestShell).
    GuestResult Run(const std::string& command, int limitSeconds = 60);
    // True once `condition` (a shell test) holds in the guest, checked every 100 ms for up to
    // `seconds`.
    bool WaitInGuest(const std::string& condition, int seconds);

    // The adapter leaves the bus as when its plug is pulled; returns once QEMU has removed it.
    void PullAdapter();
    // A new adapter on the same host end is plugged in.
    void PlugAdapter();
    bool AdapterPulled() const { return adapterPulled_; }

    // The last lines of QEMU's messages and of the guest's console.
    std::string LogTails() const;

  private:
    void Start(const std::string& imageDir, const std::string& agentScript);
    bool Running();
    void FindLineEnds();
    void Stop();

    std::string consoleLog_;
    std::string qemuLog_;
    TempFolder sockets_;
    pid_t qemu_ = -1;
    std::unique_ptr<QemuMonitor> monitor_;
    std::unique_ptr<GuestShell> shell_;
    std::string uartEnd_;
    std::string adapterEnd_;
    std::unique_ptr<HeldTerminal> uartHold_;
    std::unique_ptr<HeldTerminal> adapterHold_;
    bool adapterPulled_ = false;
};
