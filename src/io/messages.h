// Why a score file cannot be read or written (plain ASCII).
#ifndef NOTAVO_IO_MESSAGES_H_
#define NOTAVO_IO_MESSAGES_H_

#include <string>
#include <string_view>

namespace notavo::messages {

// Reading and writing scores.
inline constexpr std::string_view kUtf32NotSupported =
    "the score is in UTF-32, which notavo does not read; save it as UTF-8 or UTF-16";
inline constexpr std::string_view kCannotCreateInFolder = "cannot create a file in this folder: ";
inline constexpr std::string_view kHalfAUtf16Character = "the UTF-16 text ends in half a character";
inline constexpr std::string_view kNotUtf16Writable =
    "internal error: text cannot be written back as UTF-16";
// Compressed scores.
inline constexpr std::string_view kNotAZipArchive =
    "the compressed score is not a readable zip archive";
inline constexpr std::string_view kNoContainer =
    "the compressed score holds no META-INF/container.xml";
inline constexpr std::string_view kNoRootFile = "META-INF/container.xml names no root file";
inline constexpr std::string_view kRootFileMissing =
    "the compressed score does not hold the root file its container names: ";
inline constexpr std::string_view kDamagedArchive = "the compressed score is damaged";
inline constexpr std::string_view kNoEntries = "the compressed score holds no files";
inline constexpr std::string_view kRootIsFolder = "the root file its container names is a folder: ";
inline constexpr std::string_view kRootEmpty = "the score inside is empty";
inline constexpr std::string_view kRootNotXml = "the score inside is not XML";
// What an entry that must be read as text is called in a failure.
inline constexpr std::string_view kTheScoreInside = "the score inside";
inline constexpr std::string_view kTheContainer = "META-INF/container.xml";
// An entry that is encrypted, or compressed with a method notavo cannot
// read ("LZMA").
inline std::string isEncrypted(std::string_view entry) {
  return std::string(entry).append(" is encrypted");
}
inline std::string isCompressedWith(std::string_view entry, std::string_view method) {
  return std::string(entry)
      .append(" is compressed with ")
      .append(method)
      .append(", which notavo cannot read");
}
inline constexpr std::string_view kCannotWriteArchive = "cannot write the compressed score";
inline constexpr std::string_view kToNeedsRereading =
    "-to reads the score twice (for its key, then to transpose it); this one can be read once";

}  // namespace notavo::messages

#endif  // NOTAVO_IO_MESSAGES_H_
