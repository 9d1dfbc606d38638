#include "test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace notavo::testing {

TempFolder::TempFolder() {
  char pattern[] = "/tmp/notavo-test-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  const std::string command = "chmod -R u+rwx '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'";
  static_cast<void>(std::system(command.c_str()));
}

std::vector<std::string> TempFolder::names() const {
  std::vector<std::string> result;
  if (DIR* dir = opendir(path_.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") result.push_back(name);
    }
    closedir(dir);
  }
  std::sort(result.begin(), result.end());
  return result;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool exists(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}

std::string fileArgumentLine(int position, const std::string& name) {
  // "%d MIDIファイル %s\n"
  return std::to_string(position) +
         " MIDI\x83t\x83@\x83"
         "C\x83\x8b " +
         name + "\n";
}

Outcome runNotavo(const Invocation& invocation) {
  TempFolder io;
  const std::string inPath = io / "stdin", outPath = io / "stdout", errPath = io / "stderr";
  writeFile(inPath, invocation.input);

  // NOTAVO_WRAPPER runs the tool under another program, valgrind say.
  std::vector<std::string> words;
  if (const char* wrapper = std::getenv("NOTAVO_WRAPPER")) {
    std::istringstream split(wrapper);
    for (std::string word; split >> word;) words.push_back(word);
  }
  words.push_back(NOTAVO_EXE);
  words.insert(words.end(), invocation.arguments.begin(), invocation.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child == 0) {
    const int in = open(inPath.c_str(), O_RDONLY);
    const int out =
        open(invocation.consoleDevice.empty() ? outPath.c_str() : invocation.consoleDevice.c_str(),
             O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
      _exit(120);
    }
    if (!invocation.folder.empty() && chdir(invocation.folder.c_str()) != 0) _exit(121);
    if (invocation.fileSizeLimit) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(*invocation.fileSizeLimit),
                         static_cast<rlim_t>(*invocation.fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(122);
    }
    execvp(argv[0], argv.data());
    _exit(123);
  }
  Outcome outcome;
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return outcome;
  outcome.maxResidentKb = usage.ru_maxrss;
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  outcome.console = readFile(outPath);
  outcome.errors = readFile(errPath);
  return outcome;
}

}  // namespace notavo::testing
