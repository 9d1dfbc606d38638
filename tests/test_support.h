// Running the built notavo in a temporary folder, for end-to-end tests.
#ifndef NOTAVO_TESTS_TEST_SUPPORT_H_
#define NOTAVO_TESTS_TEST_SUPPORT_H_

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace notavo::testing {

// A file system path from a name in UTF-8.
std::filesystem::path pathOf(const std::string& utf8);

// A fresh folder under /tmp, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // The names in the folder, sorted, hidden ones included.
  std::vector<std::string> names() const;

 private:
  std::string path_;
};

struct Invocation {
  std::vector<std::string> arguments;  // behind the program's path
  std::string input;                   // what standard input holds
  std::string folder;                  // where notavo runs
  std::optional<long> fileSizeLimit;   // RLIMIT_FSIZE in bytes, SIGXFSZ ignored
  std::string consoleDevice;           // standard output goes here, not to `console`
  std::optional<long> memoryLimit;     // RLIMIT_AS in bytes
  bool closedStandardStreams = false;  // started with descriptors 0 and 1 closed
  // Standard output is a pipe read this far, then closed.
  std::optional<std::size_t> consoleReadLimit;
  std::vector<std::string> environment;  // NAME=value, set for the run
  // Run as an ordinary user (nobody) where the tests run as root, so that
  // permissions hold (POSIX only).
  bool asOrdinaryUser = false;
  // On a terminal: standard error is the terminal, standard output a file.
  bool errorsOnTerminal = false;
  // Called with the process id once it runs, before it is waited for.
  std::function<void(int)> whileRunning;
};

struct Outcome {
  int status = -1;  // exit status, or 128 + signal
  std::string console;
  std::string errors;
  long maxResidentKb = 0;  // the peak memory of the run
};

// An invocation with these arguments, standard input and folder, and
// nothing else out of the ordinary.
Invocation invocationOf(std::vector<std::string> arguments, std::string input, std::string folder);

Outcome runNotavo(const Invocation& invocation);

// Whether an invocation `asOrdinaryUser` can run the tool in `folder`: false
// where the tests run as root and the tool or the folder lies below a folder
// closed to others (a build in a private temporary folder, say).
bool ordinaryUserCanRunIn(const std::string& folder);

// Runs notavo with a pseudo-terminal as its console (POSIX only); the console
// is what the terminal showed, without the carriage returns it adds. With
// `errorsOnTerminal` the terminal is standard error instead, and the errors
// are what it showed, carriage returns and all.
Outcome runNotavoOnTerminal(const Invocation& invocation);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool exists(const std::string& path);

// The three name lines the console shows for a score: input, base, output.
std::string nameLines(const std::string& input, const std::string& base, const std::string& output);

// The console's CP932 text of a message as the tool prints it.
std::string fileArgumentLine(int position, const std::string& name);

// Standard error without the run's summary, its last line, whose time
// varies; and that summary up to its size and time ("notavo: 3 scores: 2
// transposed, 1 failed, 0 skipped, "), empty where there is none.
std::string withoutSummary(const std::string& errors);
// The files below `folder`, at any depth, by their paths from it, sorted.
std::vector<std::string> filesBelow(const std::string& folder);
std::string summaryOf(const std::string& errors);

}  // namespace notavo::testing

#endif  // NOTAVO_TESTS_TEST_SUPPORT_H_
