#include <windows.h>
// shellapi.h after windows.h
#include <shellapi.h>

#include "cli/arguments.h"

namespace notavo {

std::vector<std::string> processArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  // Should Windows not give them, the C runtime's are what there is.
  if (wide == nullptr || count == 0) {
    if (wide != nullptr) ::LocalFree(wide);
    return std::vector<std::string>(argv, argv + (argc > 0 ? argc : 0));
  }
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string argument(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    if (size > 0) {
      ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argument.data(), size, nullptr, nullptr);
    }
    argument.pop_back();  // the terminating zero
    arguments.push_back(std::move(argument));
  }
  ::LocalFree(wide);
  return arguments;
}

}  // namespace notavo
