/*
 * Opens archives through minizip's 64-bit calls, with the path's bytes unchanged.
 */
#include "io/zip_records.h"

namespace notavo {

InputArchive openInput(const std::string& path) { return InputArchive(unzOpen64(path.c_str())); }

zipFile openOutput(const std::string& path) {
  return zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
}

}  // namespace notavo
