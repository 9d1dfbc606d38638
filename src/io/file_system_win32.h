// What the Windows code of the io layer shares: names as the system takes
// them. Included by *_win32.cc files only.
#ifndef NOTAVO_IO_FILE_SYSTEM_WIN32_H_
#define NOTAVO_IO_FILE_SYSTEM_WIN32_H_

#include <string>

namespace notavo {

// A UTF-8 name as Windows' wide characters.
std::wstring widePath(const std::string& name);

}  // namespace notavo

#endif  // NOTAVO_IO_FILE_SYSTEM_WIN32_H_
