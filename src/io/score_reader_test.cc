/*
 * Tests reading a score and writing it back, on real files in a temporary folder made afresh for
 * each test. A case builds its bytes by hand, reads them piece by piece through ScoreReader, and
 * compares the text or passes it to a ScoreWriter, whose committed file must match the input byte
 * for byte. The calls that open, create, write and commit give a reason on failure and nothing on
 * success, so EXPECT_FALSE on them checks that they worked.
 */
#include "io/score_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "io/score_writer.h"

namespace notavo {
namespace {

class ScoreFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    folder_ = (std::filesystem::temp_directory_path() /
               ("notavo-score-file-" + std::to_string(random()) + std::to_string(random())))
                  .string();
    // create_directory gives false when the folder exists already, so a name that is taken fails
    // the test.
    ASSERT_TRUE(std::filesystem::create_directory(folder_));
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string path(std::string_view name) const { return folder_ + "/" + std::string(name); }
  void writeFile(const std::string& name, std::string_view bytes) const {
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // a reader opens it. Binary mode keeps CR LF and zero bytes as given.
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string readFile(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Everything the reader gives, checking that it comes in pieces of
  // bounded size.
  std::string textOf(const std::string& name, TextEncoding* encoding = nullptr) {
    ScoreReader reader;
    EXPECT_FALSE(reader.open(path(name)));
    if (encoding) *encoding = reader.encoding();
    std::string text;
    std::span<char> piece;
    while (reader.next(piece) == ScoreReader::Result::kPiece) {
      EXPECT_FALSE(piece.empty());
      // The bound is loose: 128 KiB of UTF-16 becomes about 192 KiB, and this allows 768 KiB.
      EXPECT_LE(piece.size(), std::size_t{3} << 18);  // a piece of UTF-16 decodes to 3 / 2
      text.append(piece.data(), piece.size());
    }
    return text;
  }

  std::string folder_;
};

TEST_F(ScoreFileTest, ReadsEveryByteAndFindsTheLineOfAnyOffset) {
  // Over twenty reads of 128 KiB, so the last lineOf() below has to carry its count across pieces.
  const std::string longLine(3'000'000, 'x');
  const std::string file = std::string("one\r\n\ntwo\0zero\rthree\n", 22) + longLine + "\nlast";
  writeFile("a", file);
  EXPECT_EQ(textOf("a"), file);
  ScoreReader reader;
  ASSERT_FALSE(reader.open(path("a")));
  EXPECT_TRUE(reader.canReadAgain());
  std::span<char> piece;
  // Runs to the end, so the first lineOf() must go back to the start by itself.
  while (reader.next(piece) == ScoreReader::Result::kPiece) {
  }
  EXPECT_EQ(reader.lineOf(0), 1u);
  EXPECT_EQ(reader.lineOf(4), 1u);  // the line feed of CR LF
  EXPECT_EQ(reader.lineOf(5), 2u);
  EXPECT_EQ(reader.lineOf(16), 4u);  // behind a lone CR
  EXPECT_EQ(reader.lineOf(file.size() - 1), 6u);
  writeFile("empty", "");
  EXPECT_TRUE(textOf("empty").empty());
}

TEST_F(ScoreFileTest, Utf16IsReadAsBytesAndWrittenBackTheSame) {
  // The first piece read, which tells the encoding, is 4 KiB: with 2,040
  // units between, the character outside the BMP has a half on each side.
  // The writer turns 128 KiB back at a time: with 131,062 or 131,063 units
  // between, that cuts the first half of the character in two or one.
  for (const std::size_t between :
       {std::size_t{0}, std::size_t{2040}, std::size_t{131062}, std::size_t{131063}})
    for (const bool bigEndian : {false, true}) {
      // "<a>é\r\n" then a character outside the BMP and a lone surrogate.
      const std::u16string units =
          u"<a>\u00e9\r\n" + std::u16string(between, u'x') + u"\U0001D11E\xDC00";
      // The mark and the six units before the filler take 14 bytes. With 2,040 units of filler the
      // character starts at byte 4,094, and its second half at 4,096 falls outside the first
      // piece.
      std::string file = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
      for (const char16_t unit : units) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        file += bigEndian ? std::string{high, low} : std::string{low, high};
      }
      writeFile("in", file);
      TextEncoding encoding{};
      const std::string text = textOf("in", &encoding);
      EXPECT_EQ(encoding,
                bigEndian ? TextEncoding::kUtf16BigEndian : TextEncoding::kUtf16LittleEndian);
      EXPECT_EQ(text.substr(0, 3), "<a>");
      // The line end at 6 shows that é takes three bytes, 3 to 5. The filler thus starts at 8, and
      // 131,062 of it ends at 131,070, two bytes short of 128 KiB.
      EXPECT_EQ(text.substr(6, 2), "\r\n");

      ScoreWriter writer;
      // The reader leaves the mark out of the text, so the writer has to be told to put it back.
      ASSERT_FALSE(writer.create(path("out"), encoding, true));
      ASSERT_FALSE(writer.write(text));
      ASSERT_FALSE(writer.commit());
      EXPECT_EQ(readFile("out"), file);
    }
}

TEST_F(ScoreFileTest, Utf16WithoutAMarkIsToldByItsXmlDeclaration) {
  for (const bool bigEndian : {false, true}) {
    const std::string file =
        bigEndian ? std::string("\0<\0?\0x\0\n", 8) : std::string("<\0?\0x\0\n\0", 8);
    writeFile("in", file);
    ScoreReader reader;
    ASSERT_FALSE(reader.open(path("in")));
    EXPECT_FALSE(reader.byteOrderMark());
    std::span<char> piece;
    ASSERT_EQ(reader.next(piece), ScoreReader::Result::kPiece);
    const std::string_view line(piece.data(), piece.size());
    // The declaration itself stays in the text, unlike a mark. The view points into the reader's
    // buffer, so it must be used before the next call to next().
    EXPECT_EQ(line, "<?x\n");
    ScoreWriter writer;
    ASSERT_FALSE(writer.create(path("out"), reader.encoding(), reader.byteOrderMark()));
    ASSERT_FALSE(writer.write(line));
    ASSERT_FALSE(writer.commit());
    EXPECT_EQ(readFile("out"), file);
  }
}

TEST_F(ScoreFileTest, RefusesHalfACharacterAndUtf32) {
  writeFile("odd", std::string("\xFF\xFE<\0a", 5));
  ScoreReader odd;
  ASSERT_FALSE(odd.open(path("odd")));
  std::span<char> piece;
  // Opening succeeds and "<" is given first; the odd byte "a" is an error only once the end shows
  // that its pair never comes.
  EXPECT_EQ(odd.next(piece), ScoreReader::Result::kPiece);
  EXPECT_EQ(odd.next(piece), ScoreReader::Result::kError);
  EXPECT_NE(odd.error().find("half"), std::string::npos);

  // The little-endian UTF-32 mark begins with the UTF-16 one, FF FE, so the reader must test for
  // UTF-32 first.
  for (const std::string& utf32 :
       {std::string("\xFF\xFE\0\0<\0\0\0", 8), std::string("\0\0\xFE\xFF\0\0\0<", 8)}) {
    writeFile("utf32", utf32);
    ScoreReader reader;
    EXPECT_NE(reader.open(path("utf32")).value_or("").find("UTF-32"), std::string::npos);
  }
}

TEST_F(ScoreFileTest, TheOutputAppearsOnlyOnCommitWithTheInputsPermissions) {
  writeFile("out", "older\n");
  {
    ScoreWriter writer;
    ASSERT_FALSE(writer.create(path("out"), TextEncoding::kBytes));
    ASSERT_FALSE(writer.write("new\n"));
    EXPECT_EQ(readFile("out"), "older\n");
    // Abandoned by going out of scope: the older file stays, nothing else is left.
  }
  EXPECT_EQ(readFile("out"), "older\n");
  ScoreWriter writer;
  ASSERT_FALSE(writer.create(path("out"), TextEncoding::kBytes));
  ASSERT_FALSE(writer.write("new\n"));
  ASSERT_FALSE(writer.commit());
  EXPECT_EQ(readFile("out"), "new\n");
#if !defined(_WIN32)
  struct stat status {};
  ASSERT_EQ(stat(path("out").c_str(), &status), 0);
  // umask can only be read by setting it, so it is put back at once.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
  // A private score gives a private copy.
  ScoreWriter privately;
  ASSERT_FALSE(privately.create(path("out"), TextEncoding::kBytes, false, 0600));
  ASSERT_FALSE(privately.commit());
  ASSERT_EQ(stat(path("out").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600 & ~mask);
#endif
  // Just the output may remain: a temporary file left by a committed or an abandoned writer would
  // raise the count.
  const auto files = std::distance(std::filesystem::directory_iterator(folder_), {});
  EXPECT_EQ(files, 1);
}

TEST_F(ScoreFileTest, ReportsTheSystemsReason) {
  ScoreReader missing;
  EXPECT_EQ(missing.open(path("missing")), "No such file or directory");
  ScoreReader folder;
  EXPECT_EQ(folder.open(folder_), "Is a directory");
  ScoreWriter nowhere;
  const std::optional<FileFailure> failure =
      nowhere.create(path("no/such/out"), TextEncoding::kBytes);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->file, path("no/such"));  // the folder, where the file could not be made
  EXPECT_EQ(failure->reason, "cannot create a file in this folder: No such file or directory");
  std::filesystem::create_directory(path("dir"));
  ScoreWriter ontoFolder;
  // The temporary file goes beside "dir", not into it, so creating works and only the rename in
  // commit() meets the folder.
  ASSERT_FALSE(ontoFolder.create(path("dir"), TextEncoding::kBytes));
  EXPECT_EQ(ontoFolder.commit(), "Is a directory");
}

}  // namespace
}  // namespace notavo
