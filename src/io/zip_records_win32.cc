#include "io/file_system_win32.h"
#include "io/zip_records.h"
// iowin32.h after minizip's own headers, which it needs
#include <iowin32.h>

namespace notavo {

// Through the wide-character calls, so that every name Windows allows opens.
InputArchive openInput(const std::string& path) {
  zlib_filefunc64_def functions;
  fill_win32_filefunc64W(&functions);
  return InputArchive(unzOpen2_64(widePath(path).c_str(), &functions));
}

zipFile openOutput(const std::string& path) {
  zlib_filefunc64_def functions;
  fill_win32_filefunc64W(&functions);
  return zipOpen2_64(widePath(path).c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
}

}  // namespace notavo
