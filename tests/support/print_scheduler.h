#pragma once
// A print scheduler of the test's own: a private cupsd in a temporary directory
// (configuration, spool, cache, state and logs there, a Unix socket its only door), found
// by its clients through CUPS_SERVER, and a printer on a socket of 127.0.0.1 that keeps
// the bytes of the one job it is sent. Nothing of the machine's own print system is
// touched, and the scheduler is stopped by its process id whatever happens.

#include <sys/types.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/processes.h"

namespace vand::test {

// A job through the filters, on a loaded machine.
inline constexpr std::chrono::seconds kPrintJobWait{30};

// The PPD of the PDF queue: it prints into a PDF file.
inline constexpr const char* kPdfDriver = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";

// The full path of a program of the system; "" when it is not installed.
std::string FindSystemProgram(const std::string& name);

class PrivateScheduler {
 public:
  explicit PrivateScheduler(std::filesystem::path root) : root_(std::move(root)) {}
  ~PrivateScheduler() { Stop(); }
  PrivateScheduler(const PrivateScheduler&) = delete;
  PrivateScheduler& operator=(const PrivateScheduler&) = delete;

  // Why no scheduler can be started here; empty when one can.
  static std::string WhyNot();

  // Writes the configuration, starts cupsd and waits until its socket answers.
  ::testing::AssertionResult Start();
  // A filter or backend still running in its group goes with it.
  void Stop();

  std::string Socket() const { return (root_ / "cups.sock").string(); }

  // What a client of this scheduler, and nothing else, needs in its environment: the
  // socket, and a configuration directory and home without client.conf or lpoptions.
  std::vector<std::string> ClientEnvironment() const;

  // A client program (lp, lpstat, lpadmin...) run against this scheduler.
  ProgramRun Client(std::vector<std::string> argv) const;
  ::testing::AssertionResult Admin(const std::vector<std::string>& argv) const;

  // Waits until a job has completed; false (with the logs) when it has not in time.
  ::testing::AssertionResult WaitForCompletedJob(const std::string& queue) const;

  // The queue "pdf", the default, writing its PDF into `output`.
  ::testing::AssertionResult AddDefaultPdfQueue(const std::filesystem::path& output) const;

  std::string Logs() const;

 private:
  bool Answers() const;

  std::filesystem::path root_;
  pid_t pid_ = -1;
};

// A printer on a socket of 127.0.0.1 with a port chosen by the kernel: it takes one
// connection and keeps what comes through it.
class SocketPrinter {
 public:
  SocketPrinter();
  ~SocketPrinter();
  SocketPrinter(const SocketPrinter&) = delete;
  SocketPrinter& operator=(const SocketPrinter&) = delete;

  int Port() const { return port_; }
  // The bytes of the one job, once the scheduler has closed the connection.
  std::optional<std::string> Received(std::chrono::milliseconds timeout);

 private:
  void Serve();

  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  std::string received_;
};

// The bytes of a PDF queue's output from its "%PDF-" on (after the driver's PJL header);
// "" when there is none.
std::string PdfOf(const std::string& queueOutput);

// The lines of a CP866 sheet as they are to be printed: UTF-8, without their CR LF.
std::vector<std::string> SheetLines(const std::string& sheet);

// The PDF's document title, as its Info dictionary holds it, in UTF-8.
std::string PdfTitle(const std::string& pdf);

}  // namespace vand::test
