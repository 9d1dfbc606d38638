/*
 * Runs the notavo program as a child process and collects its exit status, console and error text
 * for a test to compare. Each run keeps the files behind its standard streams in a temporary
 * folder of its own, apart from the folder the test works in. On Windows the process is started
 * directly; elsewhere a forked child sets up streams, folder, limits, environment and user before
 * it becomes the tool, or runs on a pseudo-terminal. Around this stand helpers that read, write
 * and list files, build expected console lines and part the closing summary from the other errors.
 */
#include "test_support.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

namespace notavo::testing {

TempFolder::TempFolder() {
  std::random_device random;
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("notavo-test-" + std::to_string(random()) + std::to_string(random()));
    // False means the name was already there, so another is tried; the folder is therefore always
    // one made here, which the destructor may empty. Other errors throw.
    if (std::filesystem::create_directory(path)) path_ = path.string();
  }
  if (path_.empty()) throw std::runtime_error("cannot make a temporary folder");
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Give back any permission a test took away, so that everything goes.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // Setting permissions follows a link and would change its target, perhaps outside the folder.
    // A directory gets its rights back before the iterator steps into it, so one that a test
    // closed can still be listed and emptied.
    if (!it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path pathOf(const std::string& utf8) {
  // By way of `char8_t`, because a path made from plain chars is read in the system's narrow
  // encoding, which on Windows need not be UTF-8.
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::vector<std::string> TempFolder::names() const {
  std::vector<std::string> result;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(path_, ignored)) {
    const std::u8string name = entry.path().filename().u8string();
    result.emplace_back(reinterpret_cast<const char*>(name.data()), name.size());
  }
  // Directories are listed in no fixed order; sorted, the names can be compared with a literal
  // list.
  std::sort(result.begin(), result.end());
  return result;
}

Invocation invocationOf(std::vector<std::string> arguments, std::string input, std::string folder) {
  Invocation invocation;
  invocation.arguments = std::move(arguments);
  invocation.input = std::move(input);
  invocation.folder = std::move(folder);
  return invocation;
}

// A file that is missing or cannot be opened reads as empty. Binary mode keeps each CR as it was
// written.
std::string readFile(const std::string& path) {
  std::ifstream in(pathOf(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(pathOf(path), std::ios::binary) << bytes;
}

bool exists(const std::string& path) {
  std::error_code ignored;
  // The status of the link itself, so a link whose target is gone still counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(pathOf(path), ignored));
}

std::string nameLines(const std::string& input, const std::string& base,
                      const std::string& output) {
  // The literal is split before the F because a hex escape takes in every hex digit after it:
  // unsplit, the escape would run on into that letter.
  return "filename1 \x8am\x94"
         "F " +
         input + "\nfilenameo1=" + base + "\n\x90\xb6\x90\xac " + output + "\n";
}

// Split before the C for the same reason as in `nameLines`.
std::string fileArgumentLine(int position, const std::string& name) {
  // "%d MIDIファイル %s\n"
  return std::to_string(position) +
         " MIDI\x83t\x83@\x83"
         "C\x83\x8b " +
         name + "\n";
}

#if defined(_WIN32)

namespace {

// Wine shows the Unix root as drive Z:, where the build put the executable.
std::string windowsPathOf(std::string path) {
  // So /build/notavo.exe becomes Z:\build\notavo.exe, while a path that begins with a drive letter
  // only has its slashes turned.
  if (path.starts_with('/')) path = "Z:" + path;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

HANDLE openInherited(const std::string& path, bool forWriting) {
  // The TRUE marks the handle as inheritable; without it the child would not receive the handle,
  // even though `CreateProcessW` is told to pass handles on.
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(pathOf(path).c_str(), forWriting ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                     forWriting ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

Outcome runNotavo(const Invocation& invocation) {
  TempFolder io;
  const std::string inPath = io / "stdin", outPath = io / "stdout", errPath = io / "stderr";
  writeFile(inPath, invocation.input);
  Outcome outcome;
  // No file-size limits or console devices on Windows; such tests do not run.
  if (invocation.fileSizeLimit || !invocation.consoleDevice.empty() || invocation.memoryLimit ||
      invocation.closedStandardStreams || invocation.consoleReadLimit ||
      !invocation.environment.empty() || invocation.whileRunning || invocation.asOrdinaryUser) {
    return outcome;
  }

  const std::string program = windowsPathOf(NOTAVO_EXE);
  std::string commandLine = "\"" + program + "\"";
  for (const std::string& argument : invocation.arguments) commandLine += " \"" + argument + "\"";
  // Arguments in UTF-8, handed over in full as wide characters.
  std::wstring wideCommandLine = pathOf(commandLine).wstring();
  // Wine now and then fails to open a file or start a process when the
  // machine is loaded; a few tries, and the reason when all of them fail.
  PROCESS_INFORMATION process{};
  bool started = false;
  DWORD failure = 0;
  for (int attempt = 0; attempt < 5 && !started; ++attempt) {
    if (attempt > 0) Sleep(200);
    HANDLE in = openInherited(inPath, false);
    HANDLE out = openInherited(outPath, true);
    HANDLE err = openInherited(errPath, true);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    // `CreateProcessW` may write into the command line it is given, so it needs a buffer that can
    // change. A null folder leaves the child in this process's own.
    started =
        in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
        CreateProcessW(pathOf(program).c_str(), wideCommandLine.data(), nullptr, nullptr, TRUE, 0,
                       nullptr,
                       invocation.folder.empty() ? nullptr : pathOf(invocation.folder).c_str(),
                       &startup, &process);
    // Read before the handles are closed, since a later call may replace the error.
    if (!started) failure = GetLastError();
    // Closed after every try, started or not: a running child has its own copies, and the next try
    // opens the files afresh.
    for (HANDLE handle : {in, out, err}) {
      if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
  }
  if (!started) {
    outcome.errors = "could not start notavo.exe: error " + std::to_string(failure);
    return outcome;
  }
  // The exit code is final only once the process has ended.
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  outcome.status = static_cast<int>(status);
  // The console keeps Windows' text mode, where a line feed goes out as
  // CR LF: compared without the CRs.
  outcome.console = readFile(outPath);
  std::erase(outcome.console, '\r');
  outcome.errors = readFile(errPath);
  std::erase(outcome.errors, '\r');
  return outcome;
}

Outcome runNotavoOnTerminal(const Invocation&) { return Outcome{}; }

bool ordinaryUserCanRunIn(const std::string&) { return true; }

#else

namespace {

// The command line: NOTAVO_WRAPPER runs the tool under another program,
// valgrind say.
std::vector<std::string> commandWords(const Invocation& invocation) {
  std::vector<std::string> words;
  // The wrapper is split at white space, with no regard for quotes: "valgrind -q" puts two words
  // before the tool's path.
  if (const char* wrapper = std::getenv("NOTAVO_WRAPPER")) {
    std::istringstream split(wrapper);
    for (std::string word; split >> word;) words.push_back(word);
  }
  words.push_back(NOTAVO_EXE);
  words.insert(words.end(), invocation.arguments.begin(), invocation.arguments.end());
  return words;
}

// In a child of the tests run as root: gives up root for the user nobody,
// for whom permissions hold; false where that fails.
bool becomeNobody() {
  constexpr uid_t kNobody = 65534;
  // The order matters: once the user id is given up, the process no longer has the right to change
  // its groups.
  return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

// In the child: limits, folder and environment, then the tool.
[[noreturn]] void execNotavo(const Invocation& invocation, std::vector<std::string> words) {
  // Each step that fails ends the child with a status of its own, so a test's report shows which
  // one: 120 streams, 121 folder, 122 file size, 123 start, 124 memory, 125 user. `_exit` keeps
  // the child from flushing buffers and running exit handlers copied from the tests.
  if (!invocation.folder.empty() && chdir(invocation.folder.c_str()) != 0) _exit(121);
  if (invocation.fileSizeLimit) {
    // Ignored, the signal no longer kills the tool at the limit; the write fails with an error
    // instead. An ignored signal stays ignored across exec.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(*invocation.fileSizeLimit),
                       static_cast<rlim_t>(*invocation.fileSizeLimit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(122);
  }
  if (invocation.memoryLimit) {
    const rlimit limit{static_cast<rlim_t>(*invocation.memoryLimit),
                       static_cast<rlim_t>(*invocation.memoryLimit)};
    // This limits address space, mapped files included, not the memory resident at one time.
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(124);
  }
  for (std::string setting : invocation.environment) {
    // Split at the first equals sign, so A=b=c sets A to b=c.
    const std::size_t equals = setting.find('=');
    setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
  }
  // Last, so that the steps above still have the rights of the tests. Tests not run as root keep
  // their user.
  if (invocation.asOrdinaryUser && geteuid() == 0 && !becomeNobody()) _exit(125);
  std::vector<char*> argv;
  // The pointers lead into `words`, this function's own copy, which lives until exec replaces the
  // process. The list must end with a null.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(123);
}

int statusOf(int status) {
  // A death by signal is reported as a shell does it: signal 9 gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

bool ordinaryUserCanRunIn(const std::string& folder) {
  if (geteuid() != 0) return true;
  // Root once given up cannot be had back, so a child gives it up and answers by its exit status.
  // `access` judges by the real user id, which `setuid` called as root changes too.
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    _exit(becomeNobody() && access(NOTAVO_EXE, X_OK) == 0 && access(folder.c_str(), X_OK) == 0 ? 0
                                                                                               : 1);
  }
  int status = 0;
  return waitpid(child, &status, 0) == child && statusOf(status) == 0;
}

Outcome runNotavo(const Invocation& invocation) {
  TempFolder io;
  const std::string inPath = io / "stdin", outPath = io / "stdout", errPath = io / "stderr";
  writeFile(inPath, invocation.input);
  const std::vector<std::string> words = commandWords(invocation);
  int consolePipe[2] = {-1, -1};
  if (invocation.consoleReadLimit && pipe(consolePipe) != 0) return Outcome{};

  const pid_t child = fork();
  if (child == 0) {
    const int in = open(inPath.c_str(), O_RDONLY);
    const int out = invocation.consoleReadLimit
                        ? consolePipe[1]
                        : open(invocation.consoleDevice.empty() ? outPath.c_str()
                                                                : invocation.consoleDevice.c_str(),
                               O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
      _exit(120);
    }
    // Were the child to keep a reading end, its writes would never meet a broken pipe after the
    // parent goes away.
    if (invocation.consoleReadLimit) close(consolePipe[0]);
    // Closed only after the redirection; the error stream stays open, so messages are still
    // collected.
    if (invocation.closedStandardStreams) {
      close(0);
      close(1);
    }
    execNotavo(invocation, words);
  }
  Outcome outcome;
  // Done before the wait: a tool that filled the pipe with nobody reading would block, and the
  // wait would never return.
  if (invocation.consoleReadLimit) {
    // Read so far, then go away as `head` does.
    close(consolePipe[1]);
    std::string shown(*invocation.consoleReadLimit, '\0');
    std::size_t got = 0;
    // A pipe may hand over less than asked for, so this reads on until the limit or the end of the
    // output.
    while (got < shown.size()) {
      const ssize_t n = read(consolePipe[0], shown.data() + got, shown.size() - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    close(consolePipe[0]);
    outcome.console = shown.substr(0, got);
  }
  // The child has not been waited for, so its process id cannot pass to another process, even if
  // it has already ended. It may not have become the tool yet.
  if (child > 0 && invocation.whileRunning) invocation.whileRunning(child);
  int status = 0;
  rusage usage{};
  // `wait4` also gives the resource use of this one child, from which the peak memory is taken.
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return outcome;
  outcome.maxResidentKb = usage.ru_maxrss;
  outcome.status = statusOf(status);
  if (!invocation.consoleReadLimit) outcome.console = readFile(outPath);
  outcome.errors = readFile(errPath);
  return outcome;
}

Outcome runNotavoOnTerminal(const Invocation& invocation) {
  TempFolder io;
  const std::string errPath = io / "stderr";
  const std::vector<std::string> words = commandWords(invocation);
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  const std::string outPath = io / "stdout";
  if (child == 0) {
    // `forkpty` puts all three standard streams on the terminal; one of the two outputs is then
    // sent to a file, so that console and errors can be told apart.
    const std::string& redirected = invocation.errorsOnTerminal ? outPath : errPath;
    const int file = open(redirected.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0 || dup2(file, invocation.errorsOnTerminal ? 1 : 2) < 0) _exit(120);
    execNotavo(invocation, words);
  }
  Outcome outcome;
  if (child < 0) return outcome;
  if (!invocation.input.empty()) {
    const ssize_t put = write(terminal, invocation.input.data(), invocation.input.size());
    (void)put;
  }
  char buffer[4096];
  // Emptied before the wait, since a tool facing a full terminal buffer would block and never end.
  for (;;) {
    const ssize_t n = read(terminal, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the tool has ended
    outcome.console.append(buffer, static_cast<std::size_t>(n));
  }
  close(terminal);
  int status = 0;
  if (waitpid(child, &status, 0) != child) return outcome;
  outcome.status = statusOf(status);
  if (invocation.errorsOnTerminal) {
    // What the terminal showed was the errors here. Their carriage returns stay, as `summaryStart`
    // uses them to find where a progress line was cleared.
    outcome.errors = std::move(outcome.console);
    outcome.console = readFile(outPath);
    return outcome;
  }
  // The terminal turns each line feed into CR LF.
  std::erase(outcome.console, '\r');
  outcome.errors = readFile(errPath);
  return outcome;
}

#endif

namespace {

// Where the summary line starts in `errors`, or npos. (A terminal ends it
// with CR LF.)
std::size_t summaryStart(const std::string& errors) {
  // This also ensures at least three bytes, so the subtractions below cannot wrap.
  if (!errors.ends_with(" s\n") && !errors.ends_with(" s\r\n")) return std::string::npos;
  // The search starts before the closing line feed, which would otherwise be found first: in
  // "x\nnotavo: ... s\n" it finds the one at 1, and the line starts at 2.
  const std::size_t line = errors.rfind('\n', errors.size() - 2);
  std::size_t start = line == std::string::npos ? 0 : line + 1;
  // After a progress line cleared by a carriage return.
  if (const std::size_t back = errors.rfind('\r', errors.size() - 3);
      back != std::string::npos && back + 1 > start) {
    // That search began three bytes from the end, to pass over the CR of a closing CR LF.
    start = back + 1;
  }
  // Both marks are required, so another message that happens to end in " s" is not taken for the
  // summary.
  return errors.compare(start, 8, "notavo: ") == 0 &&
                 errors.find(" scores: ", start) != std::string::npos
             ? start
             : std::string::npos;
}

}  // namespace

std::string withoutSummary(const std::string& errors) {
  const std::size_t start = summaryStart(errors);
  return start == std::string::npos ? errors : errors.substr(0, start);
}

std::string summaryOf(const std::string& errors) {
  const std::size_t start = summaryStart(errors);
  if (start == std::string::npos) return "";
  // Up to the size: the bytes before " MB in".
  const std::size_t size = errors.rfind(", ", errors.rfind(" MB in "));
  // Keeps the comma and space but drops size and time, which a test cannot foresee exactly:
  // "notavo: 2 scores: 2 written, 3.4 MB in 0.1 s" gives "notavo: 2 scores: 2 written, ".
  return errors.substr(start, size + 2 - start);
}

std::vector<std::string> filesBelow(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // This follows links, so a link to a directory is left out, and the iterator does not enter it
    // either.
    if (!entry.is_directory()) {
      // Relative and with forward slashes on every platform, so one expected list serves them all.
      names.push_back(entry.path().lexically_relative(folder).generic_string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace notavo::testing
