// End-to-end: the built notavo, run in a temporary folder, judged by its
// console bytes, exit status and the files it leaves.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"
#include "zip_archive.h"

namespace notavo::testing {
namespace {

using Names = std::vector<std::string>;

// The literal is broken before some letters because a hex escape takes in every hex digit that
// follows it: \x83 directly followed by C would be read as one longer escape. Keep these breaks
// when editing the text.
const std::string kUsage =
    "\nnotavo test\x94\xc5\n\n"
    "(-key \x90\x94\x92l) \x83t\x83@\x83"
    "C\x83\x8b\x96\xbc(.musicxml)\n\n"
    "\x81\xa6\x83R\x83}\x83\x93\x83h\x83\x89\x83"
    "C\x83\x93\x82\xcc\x8d\xc5\x8c\xe3\x82\xc9\x81"
    "Amusicxml\x83t\x83@\x83"
    "C\x83\x8b\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xdc\x82\xb7\n"
    "-key \x83I\x83v\x83V\x83\x87\x83\x93\x82\xc8\x82\xb5\x82\xc9\x8bN\x93\xae\x82\xb7\x82\xe9"
    "\x82\xc6\x81"
    "A\x83v\x83\x8d\x83\x93\x83v\x83g\x93\xe0\x82\xc5\x81"
    "A\x90\x94\x92l\x82\xf0\x93\xfc\x97\xcd\x82\xb5\x82\xdc\x82\xb7\n";
// The prompt ends in a space and not a line break, so with piped input several prompts in a row
// run together on the console.
const std::string kPrompt = "key\x8ew\x92\xe8 (-12\x81`12) ";
const std::string kKeyIsZero =
    "\x83I\x83v\x83V\x83\x87\x83\x93 key\x8ew\x92\xe8\x82\xaa 0 \x82\xc5\x82\xb7\n";

// One note and one rest: the rest must pass through unchanged and leave no line in the trace.
const std::string kScore =
    "<?xml version=\"1.0\"?>\n"
    "<score-partwise>\n"
    "  <part id=\"P1\">\n"
    "    <measure number=\"1\">\n"
    "      <note>\n"
    "        <pitch>\n"
    "          <step>A</step>\n"
    "          <octave>4</octave>\n"
    "        </pitch>\n"
    "      </note>\n"
    "      <note>\n"
    "        <rest/>\n"
    "      </note>\n"
    "    </measure>\n"
    "  </part>\n"
    "</score-partwise>\n";
// A 4 is 4 * 12 + 9 = 57, and 3 more make 60, which is 5 * 12 + 0, so both the step and the octave
// change. The lambda is called at once so that the constant can be const, and kScore must be
// defined above it because constants in one file are initialized in order.
const std::string kScoreUpAMinorThird = [] {
  std::string score = kScore;
  score.replace(score.find("<step>A"), 7, "<step>C");
  score.replace(score.find("<octave>4"), 9, "<octave>5");
  return score;
}();
// The number in brackets and the range belong to the note before the move. With a single note, the
// lowest and the highest are the same.
const std::string kTraceUpAMinorThird =
    "----- measure 1 ------\n(57) 4 A  - 5 C \n--- RANGE ---\n4 A  57 - 4 A  57\n";

class EndToEnd : public ::testing::Test {
 protected:
  // Without an input argument the program meets the end of standard input at once, so a test that
  // does not expect the prompt fails with an error instead of waiting for an answer.
  Outcome run(std::vector<std::string> arguments, std::string input = "") {
    return runNotavo(invocationOf(std::move(arguments), std::move(input), folder_.path()));
  }
  TempFolder folder_;
};

TEST_F(EndToEnd, HelpShowsTheUsageAndTouchesNoFile) {
  writeFile(folder_ / "song.musicxml", kScore);
  for (const char* help : {"-h", "--help"}) {
    // The help option stands between a valid amount and a valid score, so the run would write
    // song(3).musicxml if help did not win over the rest of the command line.
    const Outcome o = run({"-key", "3", help, "song.musicxml"});
    EXPECT_EQ(o.status, 0) << help;
    // The usage, then every choice with an example.
    EXPECT_TRUE(o.console.starts_with(kUsage)) << help;
    // The search text includes the line break, two spaces before the option and one after it, so
    // an option merely mentioned inside a sentence, or one that begins with the same letters, does
    // not count.
    for (const char* choice :
         {"-full", "-to", "-by", "-diatonic", "-concert", "-written", "-part"}) {
      EXPECT_NE(o.console.find(std::string("\n  ") + choice + " "), std::string::npos) << choice;
    }
    EXPECT_EQ(o.errors, "") << help;
    EXPECT_EQ(folder_.names(), (Names{"song.musicxml"})) << help;
  }
}

TEST_F(EndToEnd, TransposesSeveralScoresAndReportsEachThatFails) {
  writeFile(folder_ / "a.musicxml", kScore);
  writeFile(folder_ / "b.XML", kScore);
  // The four names cover a good score, a missing file, a name with the wrong ending and an ending
  // in capitals. No -key is given, so the one answer on standard input has to serve for all of
  // them.
  const Outcome o = run({"a.musicxml", "missing.musicxml", "notes.txt", "b.XML"}, "3\n");
  EXPECT_EQ(o.status, 1);
  // The name that cannot be a score before the prompt; the prompt once.
  EXPECT_EQ(withoutSummary(o.errors),
            "notavo: notes.txt: not a score name: a score name ends in .musicxml, .xml or .mxl\n"
            "notavo: missing.musicxml: No such file or directory\n");
  // The run ends with its summary on standard error, counting the name
  // refused too; standard output is each score's text and nothing else.
  EXPECT_EQ(summaryOf(o.errors),
            "notavo: 3 scores: 2 transposed, 1 failed, 0 skipped, 1 other failure, ");
  // All the arguments are echoed before the prompt, even the refused one. The missing score still
  // gets its name lines, because they are printed before the failure, but no trace follows them.
  EXPECT_EQ(o.console, fileArgumentLine(1, "a.musicxml") + fileArgumentLine(2, "missing.musicxml") +
                           fileArgumentLine(3, "notes.txt") + fileArgumentLine(4, "b.XML") +
                           kPrompt + nameLines("a.musicxml", "a", "a(3).musicxml") +
                           kTraceUpAMinorThird +
                           nameLines("missing.musicxml", "missing", "missing(3).musicxml") +
                           nameLines("b.XML", "b", "b(3).XML") + kTraceUpAMinorThird);
  EXPECT_EQ(folder_.names(), (Names{"a(3).musicxml", "a.musicxml", "b(3).XML", "b.XML"}));
  EXPECT_EQ(readFile(folder_ / "b(3).XML"), kScoreUpAMinorThird);
}

TEST_F(EndToEnd, AnOutputThatIsAnotherScoreOfTheRunIsRefusedAndTheOthersRun) {
  // This text has no pitch in it, so transposing it gives the same bytes, and the checks below can
  // use one constant for inputs and outputs alike.
  const std::string other = "<other/>\n";
  writeFile(folder_ / "a.xml", kScore);
  writeFile(folder_ / "a(3).xml", other);
  writeFile(folder_ / "c.xml", other);
  // b(3).xml is c.xml by another name.
  writeFile(folder_ / "b.xml", kScore);
  // A hard link gives one file two unrelated names, so comparing names would not find this clash:
  // writing b(3).xml in place would change c.xml too. The program has to compare the files
  // themselves.
  std::filesystem::create_hard_link(pathOf(folder_ / "c.xml"), pathOf(folder_ / "b(3).xml"));
  const Outcome o = run({"-key", "3", "a.xml", "a(3).xml", "b.xml", "c.xml"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(withoutSummary(o.errors),
            "notavo: a.xml: its output a(3).xml is another score of this run, which it would "
            "replace\n"
            "notavo: b.xml: its output b(3).xml is another score of this run, which it would "
            "replace\n");
  EXPECT_EQ(readFile(folder_ / "a(3).xml"), other);
  // a(3).xml is also a score in its own right here, so it gets a second suffix, although a.xml was
  // refused on its account.
  EXPECT_EQ(readFile(folder_ / "a(3)(3).xml"), other);
  EXPECT_EQ(readFile(folder_ / "c(3).xml"), other);
  EXPECT_EQ(folder_.names(),
            (Names{"a(3)(3).xml", "a(3).xml", "a.xml", "b(3).xml", "b.xml", "c(3).xml", "c.xml"}));
}

TEST_F(EndToEnd, EveryArgumentBehindTwoDashesIsAScoreName) {
  writeFile(folder_ / "-key.xml", kScore);
  // The score's name begins like an option. Only the two dashes make it plain that it is a file,
  // and the -key before them still works as an option.
  const Outcome o = run({"-key", "3", "--", "-key.xml"});
  EXPECT_EQ(o.status, 0) << o.errors;
  EXPECT_EQ(readFile(folder_ / "-key(3).xml"), kScoreUpAMinorThird);
}

TEST_F(EndToEnd, ACompressedScoreIsTransposedInsideItsArchive) {
  // The root file's name is not ASCII, so the program has to match the path in the container with
  // the entry's name as UTF-8 and write that name back unharmed.
  const std::string container =
      "<container><rootfiles><rootfile full-path=\"\xc3\xbc.xml\"/></rootfiles></container>";
  writeZip(folder_ / "Song.MXL", {{"mimetype", "application/vnd.recordare.musicxml", true},
                                  {"META-INF/container.xml", container},
                                  {"\xc3\xbc.xml", kScore, false, true}});
  const Outcome o = run({"-key", "3", "Song.MXL"});
  EXPECT_EQ(o.status, 0) << o.errors;
  EXPECT_EQ(o.console, "key= 3\n" + fileArgumentLine(3, "Song.MXL") +
                           nameLines("Song.MXL", "Song", "Song(3).MXL") + kTraceUpAMinorThird);
  const std::vector<ReadEntry> entries = readZip(folder_ / "Song(3).MXL");
  // Stop here if the count is wrong, because the indexes below would read past the end. The order
  // matters as well: the mimetype entry has to stay first.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].bytes, "application/vnd.recordare.musicxml");
  EXPECT_EQ(entries[1].bytes, container);
  EXPECT_EQ(entries[2].bytes, kScoreUpAMinorThird);
  EXPECT_TRUE(entries[2].utf8Name);  // the name stays marked as UTF-8
  EXPECT_EQ(folder_.names(), (Names{"Song(3).MXL", "Song.MXL"}));
}

TEST_F(EndToEnd, ACompressedScoreMustHoldAScoreNotavoCanRead) {
  // Builds a container entry that points at the given root file; a path ending in a slash makes it
  // point at a folder.
  const auto containerOf = [](const std::string& root) {
    return ZipEntry{"META-INF/container.xml", "<container><rootfiles><rootfile full-path=\"" +
                                                  root + "\"/></rootfiles></container>"};
  };
  const ZipEntry container = containerOf("s.xml");
  struct Case {
    std::string name;
    std::vector<ZipEntry> entries;
    std::string reason;
  };
  // The numbers 12 and 14 are the ZIP method numbers for bzip2 and LZMA. The last case gives its
  // length of 10 because the bytes end in zeros, and a string built from the bare literal would
  // stop at the first one.
  const Case cases[] = {
      {"bzip2.mxl",
       {container, {"s.xml", kScore, true, false, 12}},
       "the score inside is compressed with bzip2, which notavo cannot read"},
      {"lzma.mxl",
       {container, {"s.xml", kScore, true, false, 14}},
       "the score inside is compressed with LZMA, which notavo cannot read"},
      {"nothing.mxl", {}, "the compressed score holds no files"},
      {"folder.mxl",
       {containerOf("s/"), {"s/", ""}},
       "the root file its container names is a folder: s/"},
      {"empty.mxl", {container, {"s.xml", ""}}, "the score inside is empty"},
      {"binary.mxl",
       {container, {"s.xml", std::string("\x89PNG\r\n\x1a\n\0\0", 10)}},
       "the score inside is not XML"},
  };
  for (const Case& c : cases) {
    writeZip(folder_ / c.name, c.entries);
    const Outcome o = run({"-key", "3", c.name});
    EXPECT_EQ(o.status, 1) << c.name;
    EXPECT_EQ(o.errors, "notavo: " + c.name + ": " + c.reason + "\n");
    // Taking off the 4 characters of ".mxl" gives the stem, so bzip2.mxl must not have left a
    // bzip2(3).mxl. A new case needs a name with this ending.
    EXPECT_FALSE(exists(folder_ / (c.name.substr(0, c.name.size() - 4) + "(3).mxl"))) << c.name;
  }
  // Cut short inside its end record: damaged, not without a container.
  writeZip(folder_ / "cut.mxl", {container, {"s.xml", kScore}});
  // A ZIP end record without a comment is 22 bytes long, so losing 10 leaves its beginning in
  // place but not the whole record.
  const std::string whole = readFile(folder_ / "cut.mxl");
  writeFile(folder_ / "cut.mxl", whole.substr(0, whole.size() - 10));
  const Outcome cut = run({"-key", "3", "cut.mxl"});
  EXPECT_EQ(cut.status, 1);
  EXPECT_TRUE(cut.errors.starts_with("notavo: cut.mxl: the compressed score is damaged"))
      << cut.errors;
}

TEST_F(EndToEnd, FilesBesideTheScoreAreCopiedWhateverTheirMethod) {
  // Python's zipfile writes LZMA and bzip2 entries, and reads them back
  // checking their CRC: an independent maker and judge.
#if defined(_WIN32)
  GTEST_SKIP() << "made and judged with python3";
#else
  writeFile(folder_ / "score.xml", kScore);
  // The container and the score are deflated, which the program can read. LZMA and bzip2 are used
  // only for the files beside them, which it has to pass on without unpacking.
  writeFile(folder_ / "make.py",
            "import sys, zipfile\n"
            "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
            "  z.writestr('META-INF/container.xml', '<container><rootfiles><rootfile "
            "full-path=\"s.xml\"/></rootfiles></container>', zipfile.ZIP_DEFLATED)\n"
            "  z.writestr('s.xml', open('score.xml').read(), zipfile.ZIP_DEFLATED)\n"
            "  z.writestr('notes.txt', 'for the band ' * 100, zipfile.ZIP_LZMA)\n"
            "  z.writestr('cover.bin', bytes(range(256)) * 40, zipfile.ZIP_BZIP2)\n");
  // A failed assert ends Python with a nonzero status, which the test reads. testzip goes through
  // all entries and returns None if no checksum is wrong; the compress_type checks show that the
  // entries kept their methods and were not packed again.
  writeFile(folder_ / "check.py",
            "import sys, zipfile\n"
            "z = zipfile.ZipFile(sys.argv[1])\n"
            "assert z.testzip() is None\n"
            "assert z.getinfo('notes.txt').compress_type == zipfile.ZIP_LZMA\n"
            "assert z.getinfo('cover.bin').compress_type == zipfile.ZIP_BZIP2\n"
            "assert z.read('notes.txt') == b'for the band ' * 100\n"
            "assert z.read('cover.bin') == bytes(range(256)) * 40\n");
  const std::string in = "cd '" + folder_.path() + "' && python3 ";
  // Python may be missing or built without these modules, so a failure to make the archive skips
  // the test and does not fail it.
  if (std::system((in + "make.py a.mxl 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "no python3 with lzma and bz2 here";
  }
  const Outcome o = run({"-key", "3", "a.mxl"});
  EXPECT_EQ(o.status, 0) << o.errors;
  // The quotes are needed because parentheses mean something to the shell. Errors are not hidden
  // here, so a failed assert shows up in the test's output.
  EXPECT_EQ(std::system((in + "check.py 'a(3).mxl'").c_str()), 0);
#endif
}

TEST_F(EndToEnd, ARootFileWhoseSizesStandInAZip64BlockIsReadWhole) {
  // As a writer records a file over 4 GiB, here for a small one: the sizes
  // in the central record say "see the ZIP64 block". Made with Python.
#if defined(_WIN32)
  GTEST_SKIP() << "made with python3";
#else
  writeFile(folder_ / "score.xml", kScore);
  // The script sets both sizes in the central record of s.xml to 0xFFFFFFFF and puts the real ones
  // into an extra block with id 1: 4 bytes of header and two 8-byte numbers, uncompressed size
  // first. The directory grows by these 20 bytes, so the end record is written anew with the new
  // length. A reader that took the fields literally would look for an entry of 4 GiB.
  writeFile(folder_ / "zip64.py", R"(import sys, struct, zipfile, io
# A zip whose central records leave the sizes to a ZIP64 block, as any
# writer does for files over 4 GiB, here for small ones.
out = sys.argv[1]; score = open(sys.argv[2], 'rb').read(); method = int(sys.argv[3])
buf = io.BytesIO()
with zipfile.ZipFile(buf, 'w') as z:
    z.writestr('META-INF/container.xml', '<container><rootfiles><rootfile full-path="s.xml"/></rootfiles></container>')
    z.writestr('s.xml', score, zipfile.ZIP_DEFLATED if method == 8 else zipfile.ZIP_STORED)
data = buf.getvalue()
eocd = data.rindex(b'PK\x05\x06')
count, cdsize, cdoff = struct.unpack('<HII', data[eocd+10:eocd+20])
cd = data[cdoff:cdoff+cdsize]; body = data[:cdoff]
records = b''; p = 0
while p < len(cd):
    fields = list(struct.unpack('<IHHHHHHIIIHHHHHII', cd[p:p+46]))
    nl, el, cl = fields[10], fields[11], fields[12]
    name = cd[p+46:p+46+nl]; extra = cd[p+46+nl:p+46+nl+el]; comment = cd[p+46+nl+el:p+46+nl+el+cl]
    if name == b's.xml':
        usize, csize = fields[9], fields[8]
        block = struct.pack('<HHQQ', 1, 16, usize, csize)
        fields[8] = fields[9] = 0xFFFFFFFF
        extra = block + extra; fields[11] = len(extra)
    records += struct.pack('<IHHHHHHIIIHHHHHII', *fields) + name + extra + comment
    p += 46 + nl + el + cl
end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, count, count, len(records), len(body), 0)
open(out, 'wb').write(body + records + end)
)");
  const std::string in = "cd '" + folder_.path() + "' && python3 zip64.py ";
  // Method 0 stores the score as it is and 8 deflates it, so the sizes from the ZIP64 block are
  // tried on both ways of reading.
  for (const std::string method : {"0", "8"}) {
    const std::string name = "m" + method + ".mxl";
    if (std::system((in + name + " score.xml " + method + " 2>/dev/null").c_str()) != 0) {
      GTEST_SKIP() << "no python3 here";
    }
    const Outcome o = run({"-key", "3", name});
    EXPECT_EQ(o.status, 0) << o.errors;
    const std::vector<ReadEntry> entries = readZip(folder_ / ("m" + method + "(3).mxl"));
    ASSERT_EQ(entries.size(), 2u) << method;
    EXPECT_EQ(entries[1].bytes, kScoreUpAMinorThird) << method;
  }
#endif
}

TEST_F(EndToEnd, AUtf16ContainerNamesItsRootFile) {
  const std::string text =
      "<container><rootfiles><rootfile full-path=\"s.xml\"/></rootfiles></container>";
  std::string utf16 = "\xFF\xFE";
  // A byte order mark of FF FE means that the low byte comes first, so each ASCII character is
  // followed by a zero byte. The braces build a string of exactly two characters, zero included.
  for (const char c : text) utf16 += std::string{c, '\0'};
  writeZip(folder_ / "a.mxl", {{"META-INF/container.xml", utf16}, {"s.xml", kScore}});
  const Outcome o = run({"-key", "3", "a.mxl"});
  EXPECT_EQ(o.status, 0) << o.errors;
  const std::vector<ReadEntry> entries = readZip(folder_ / "a(3).mxl");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].bytes, kScoreUpAMinorThird);
}

TEST_F(EndToEnd, AnEncryptedFileBesideTheScoreIsCopiedSoThatItStillOpens) {
  // The files are laid out on disk under the paths they need inside the archive, because the zip
  // helper is given names relative to this folder.
  std::filesystem::create_directory(folder_ / "META-INF");
  writeFile(folder_ / "META-INF/container.xml",
            "<container><rootfiles><rootfile full-path=\"s.xml\"/></rootfiles></container>");
  writeFile(folder_ / "s.xml", kScore);
  writeFile(folder_ / "notes.txt", "for the band only");
  // The first call makes the archive with the plain entries and the second adds the encrypted one
  // to it, so their order matters. The third shows that Python can open the entry before the run,
  // so a later failure can be laid to the copy.
  if (!zipWithInfoZip(folder_.path(), "a.mxl", {"META-INF/container.xml", "s.xml"}) ||
      !zipWithInfoZip(folder_.path(), "a.mxl", {"notes.txt"}, "pw") ||
      decryptedByPython(folder_ / "a.mxl", "notes.txt", "pw") != "for the band only") {
    GTEST_SKIP() << "no zip and python3 here to make and judge encrypted entries";
  }
  const Outcome o = run({"-key", "3", "a.mxl"});
  EXPECT_EQ(o.status, 0) << o.errors;
  EXPECT_EQ(decryptedByPython(folder_ / "a(3).mxl", "notes.txt", "pw"), "for the band only");
  EXPECT_EQ(decryptedByPython(folder_ / "a(3).mxl", "s.xml", ""), kScoreUpAMinorThird);
#if !defined(_WIN32)
  // Info-ZIP, which is strict, finds it whole: the entry keeps its data
  // descriptor, which its password check depends on.
  const std::string test = "unzip -P pw -tqq '" + (folder_ / "a(3).mxl") + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(test.c_str()), 0);
#endif

  // An encrypted score, or container, cannot be read.
  if (!zipWithInfoZip(folder_.path(), "b.mxl", {"META-INF/container.xml"}) ||
      !zipWithInfoZip(folder_.path(), "b.mxl", {"s.xml"}, "pw") ||
      !zipWithInfoZip(folder_.path(), "c.mxl", {"META-INF/container.xml"}, "pw") ||
      !zipWithInfoZip(folder_.path(), "c.mxl", {"s.xml"})) {
    FAIL() << "zip made one archive and not the next";
  }
  const Outcome b = run({"-key", "3", "b.mxl", "c.mxl"});
  EXPECT_EQ(b.status, 1);
  EXPECT_EQ(withoutSummary(b.errors),
            "notavo: b.mxl: the score inside is encrypted\n"
            "notavo: c.mxl: META-INF/container.xml is encrypted\n");
  EXPECT_FALSE(exists(folder_ / "b(3).mxl"));
  EXPECT_FALSE(exists(folder_ / "c(3).mxl"));
}

TEST_F(EndToEnd, WithoutArgumentsShowsTheUsageAndTouchesNoFile) {
  const Outcome o = run({});
  // An empty command line counts as a request for help and exits with 0, while -key 3 without a
  // score is an error, as the table of failures further down shows.
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.console, kUsage);
  EXPECT_EQ(o.errors, "");
  EXPECT_EQ(folder_.names(), Names{});
}

TEST_F(EndToEnd, TransposesBesideTheInputAndPrintsTheTrace) {
  writeFile(folder_ / "song.musicxml", kScore);
  const Outcome o = run({"-key", "3", "song.musicxml"});
  EXPECT_EQ(o.status, 0) << o.errors;
  EXPECT_EQ(o.console, "key= 3\n" + fileArgumentLine(3, "song.musicxml") +
                           nameLines("song.musicxml", "song", "song(3).musicxml") +
                           kTraceUpAMinorThird);
  // A run of one score that succeeds writes nothing to standard error, not even a summary.
  EXPECT_EQ(o.errors, "");
  EXPECT_EQ(folder_.names(), (Names{"song(3).musicxml", "song.musicxml"}));
  EXPECT_EQ(readFile(folder_ / "song(3).musicxml"), kScoreUpAMinorThird);
}

TEST_F(EndToEnd, NamesTheOutputFromTheInputName) {
  struct Case {
    std::string input, key, output;
  };
  // Only the last ending is split off, and it keeps its capitals: song.xml.musicxml becomes
  // song.xml(3).musicxml. A name that is nothing but an ending has an empty stem. An amount of 24
  // is accepted on the command line, although the prompt takes only -12 to 12.
  const Case cases[] = {
      {"song.musicxml", "-2", "song(-2).musicxml"},
      {"sub/song.musicxml", "3", "sub/song(3).musicxml"},
      {".musicxml", "3", "(3).musicxml"},
      {"song.xml.musicxml", "3", "song.xml(3).musicxml"},
      {"Beethoven_AnDieFerneGeliebte.xml", "2", "Beethoven_AnDieFerneGeliebte(2).xml"},
      {"sub/Air.xml", "2", "sub/Air(2).xml"},
      {"Song.MusicXML", "3", "Song(3).MusicXML"},
      {"song.musicxml", "24", "song(24).musicxml"},
  };
  std::filesystem::create_directory(folder_ / "sub");
  for (const Case& c : cases) {
    // A score without notes comes out unchanged, so reading it back under the expected name proves
    // the name and nothing else.
    writeFile(folder_ / c.input, "<a/>\n");
    const Outcome o = run({"-key", c.key, c.input});
    EXPECT_EQ(o.status, 0) << c.input << o.errors;
    EXPECT_EQ(readFile(folder_ / c.output), "<a/>\n") << c.input;
  }
}

TEST_F(EndToEnd, NamesInAnyScriptOpenAndShowOnTheConsole) {
  // Names are given in UTF-8. Linux shows them as given; Windows in code
  // page 932, where a character it lacks is '?'.
  struct Case {
    std::string input, output, shownOnWindows;
  };
  // A character that the code page lacks becomes one question mark, however many UTF-8 bytes it
  // has: the two accented letters of the second name take four bytes and are shown as two marks.
  const Case cases[] = {
      {"F\xc3\xbcr Elise.musicxml", "F\xc3\xbcr Elise(3).musicxml", "F?r Elise.musicxml"},
      {"Dvo\xc5\x99\xc3\xa1k.xml", "Dvo\xc5\x99\xc3\xa1k(3).xml", "Dvo??k.xml"},
      {"\xe6\xad\x8c\xe6\x9b\xb2.musicxml", "\xe6\xad\x8c\xe6\x9b\xb2(3).musicxml",
       "\x89\xcc\x8b\xc8.musicxml"},
      {"\xe6\xa5\xbd\xe8\xad\x9c/Air.xml", "\xe6\xa5\xbd\xe8\xad\x9c/Air(3).xml",
       "\x8a\x79\x95\x88/Air.xml"},
  };
  std::filesystem::create_directory(pathOf(folder_ / "\xe6\xa5\xbd\xe8\xad\x9c"));
  for (const Case& c : cases) {
    writeFile(folder_ / c.input, kScore);
    const Outcome o = run({"-key", "3", c.input});
    EXPECT_EQ(o.status, 0) << c.input << ": " << o.errors;
    EXPECT_EQ(readFile(folder_ / c.output), kScoreUpAMinorThird) << c.input;
#if defined(_WIN32)
    const std::string shown = c.shownOnWindows;
#else
    const std::string shown = c.input;
#endif
    // The comparison stops where the output's name line begins, so it covers the echoed argument
    // and the input's name line only. The literal is split before F because F is a hex digit and
    // would be drawn into the escape.
    EXPECT_EQ(o.console.substr(0, o.console.find("filenameo1")), "key= 3\n" +
                                                                     fileArgumentLine(3, shown) +
                                                                     "filename1 \x8am\x94"
                                                                     "F " +
                                                                     shown + "\n")
        << c.input;
  }
  // A failure names the file the same way.
  const Outcome missing = run({"-key", "3", "Dvo\xc5\x99\xc3\xa1k-missing.xml"});
#if defined(_WIN32)
  EXPECT_EQ(missing.errors, "notavo: Dvo??k-missing.xml: No such file or directory\n");
#else
  EXPECT_EQ(missing.errors,
            "notavo: Dvo\xc5\x99\xc3\xa1k-missing.xml: No such file or directory\n");
#endif
}

TEST_F(EndToEnd, ANameAsLongAsTheSystemAllowsWorks) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows paths end at 260 bytes unless written in a form of their own";
#endif
  // Three folders of 200 letters and a slash make 603 characters, and the file name adds 209 more.
  // Each single name stays below the 255 bytes that common file systems allow, even the output's
  // with its 3 extra characters. The path grows by one folder per turn, so each parent exists
  // before its child is made.
  std::string path;
  for (int i = 0; i < 3; ++i) {
    path += std::string(200, 'd') + "/";
    std::filesystem::create_directory(folder_ / path);
  }
  const std::string stem = std::string(200, 's');
  writeFile(folder_ / (path + stem + ".musicxml"), kScore);
  const Outcome o = run({"-key", "3", path + stem + ".musicxml"});
  EXPECT_EQ(o.status, 0) << o.errors;
  EXPECT_EQ(readFile(folder_ / (path + stem + "(3).musicxml")), kScoreUpAMinorThird);
}

TEST_F(EndToEnd, PromptsForAMissingAmount) {
  writeFile(folder_ / "song.musicxml", kScore);
  // An amount of 0 counts as none given, which is reported once. Of the five answers, 13 and -13
  // are out of range, abc is no number and 0 is refused again, so the prompt appears five times
  // before 3 is accepted.
  const Outcome o = run({"song.musicxml", "-key", "0"}, "13\nabc\n-13\n0\n3\n");
  EXPECT_EQ(o.status, 0) << o.errors;
  EXPECT_EQ(o.console, fileArgumentLine(1, "song.musicxml") + "key= 0\n" + kKeyIsZero + kPrompt +
                           kPrompt + kPrompt + kPrompt + kPrompt +
                           nameLines("song.musicxml", "song", "song(3).musicxml") +
                           kTraceUpAMinorThird);
  EXPECT_EQ(readFile(folder_ / "song(3).musicxml"), kScoreUpAMinorThird);
}

TEST_F(EndToEnd, CopiesEveryByteOutsidePitchElements) {
  // The length of 20 keeps the zero byte inside the text, where a plain literal would end. Mixed
  // line ends, a closing pitch tag that was never opened and a last line without a line feed must
  // come through untouched as well.
  std::string score = std::string("<?xml?>\r\n<a>\0b</a>\r\n", 20) + "<x>" +
                      std::string(2000, 'y') +
                      "</x>\n\n<measure number=\"1\">\n<rest/>\n</pitch>\n<last>no line feed";
  writeFile(folder_ / "bytes.musicxml", score);
  const Outcome o = run({"-key", "5", "bytes.musicxml"});
  EXPECT_EQ(o.status, 0) << o.errors;
  EXPECT_EQ(readFile(folder_ / "bytes(5).musicxml"), score);
}

TEST_F(EndToEnd, AHugeScoreOnOneLineTransposesNoteForNote) {
  // 200,000 notes and measures with no line break between them: the work for
  // each note must not grow with the line, or this never ends.
  const std::string note = "<note><pitch><step>E</step><octave>4</octave></pitch></note>";
  const std::string transposed =
      "<note><pitch><step>F</step><alter>1</alter><octave>4</octave></pitch></note>";
  std::string score = "<?xml version=\"1.0\"?>\n<part>", expected = score;
  // Input and expected output are built side by side, so they differ only in the notes. E 4 is 52,
  // and 2 more make 54, which is F sharp and needs an alter element that the input does not have.
  for (int m = 1; m <= 100000; ++m) {
    const std::string measure = "<measure number=\"" + std::to_string(m) + "\">";
    score += measure + note + note + "</measure>";
    expected += measure + transposed + transposed + "</measure>";
  }
  score += "</part>";
  expected += "</part>";
  writeFile(folder_ / "one-line.musicxml", score);
  const Outcome o = run({"-key", "2", "one-line.musicxml"});
  EXPECT_EQ(o.status, 0) << o.errors;
  // The strings are compared inside EXPECT_TRUE so that a mismatch does not print megabytes of
  // score, as EXPECT_EQ would.
  EXPECT_TRUE(readFile(folder_ / "one-line(2).musicxml") == expected);
  // Looking for the last measure together with the range shows that the trace ran to the end and
  // that nothing came between the two.
  EXPECT_NE(o.console.find("----- measure 100000 ------\n(52) 4 E  - 4 F+\n(52) 4 E  - 4 F+\n"
                           "--- RANGE ---\n4 E  52 - 4 E  52\n"),
            std::string::npos);
}

TEST_F(EndToEnd, ABigScoreComesOutAsIfReadInOnePieceAndInLittleMemory) {
  // Read in many pieces, each cut in two for the two cores: notes, measures
  // and comments that hold notes must come out as from a single pass, and
  // memory must not grow with the score.
  const std::string note =
      "      <note>\n        <pitch>\n          <step>E</step>\n          <octave>4</octave>\n"
      "        </pitch>\n      </note>\n";
  const std::string transposed =
      "      <note>\n        <pitch>\n          <step>F</step>\n          <alter>1</alter>\n"
      "          <octave>4</octave>\n        </pitch>\n      </note>\n";
  const std::string comment = "<!-- a note left out\n" + note + "-->\n";
  // Writes a score with the given number of measures and returns the expected output and the
  // expected trace, built in the same loop so that they cannot drift apart.
  const auto write = [&](const std::string& name, int measures) {
    std::string score = "<part>\n", expected = score, trace;
    for (int m = 1; m <= measures; ++m) {
      const std::string measure = "    <measure number=\"" + std::to_string(m) + "\">\n";
      score += measure;
      expected += measure;
      trace += "----- measure " + std::to_string(m) + " ------\n";
      for (int n = 0; n < 4; ++n) {
        score += note;
        expected += transposed;
        trace += "(52) 4 E  - 4 F+\n";
      }
      // The notes in these comments must stay as they are and add nothing to the trace. 97 is
      // prime, so the comments do not fall in step with round sizes, and a cut between two pieces
      // can land in different places around them.
      if (m % 97 == 0) {
        score += comment;
        expected += comment;
      }
      score += "    </measure>\n";
      expected += "    </measure>\n";
    }
    writeFile(folder_ / (name + ".musicxml"), score + "</part>\n");
    return std::pair(expected + "</part>\n", trace + "--- RANGE ---\n4 E  52 - 4 E  52\n");
  };

  const auto [bigScore, bigTrace] = write("big", 50000);  // about 40 MB
  const Outcome big = run({"-key", "2", "big.musicxml"});
  ASSERT_EQ(big.status, 0) << big.errors;
  EXPECT_TRUE(readFile(folder_ / "big(2).musicxml") == bigScore);
  // Only the end is compared, because the echoed arguments and the name lines come before the
  // trace.
  EXPECT_TRUE(big.console.ends_with(bigTrace));

  // The returned texts are not needed: this run only supplies the memory use of a score with a
  // hundredth of the measures.
  write("small", 500);
  const Outcome small = run({"-key", "2", "small.musicxml"});
  ASSERT_EQ(small.status, 0) << small.errors;
#if !defined(NOTAVO_SANITIZED) && !defined(_WIN32)
  // Sanitizers and a wrapper program use memory of their own, which would drown the difference
  // measured here.
  if (std::getenv("NOTAVO_WRAPPER") == nullptr) {
    // The big score may take at most 1 MiB more than the small one, so a program that held the
    // whole score in memory would fail.
    EXPECT_LT(big.maxResidentKb, small.maxResidentKb + 1024);
  }
#endif
}

TEST_F(EndToEnd, ASuccessfulRunReplacesAnOlderOutput) {
  writeFile(folder_ / "song.musicxml", kScore);
  writeFile(folder_ / "song(3).musicxml", "older");
  EXPECT_EQ(run({"-key", "3", "song.musicxml"}).status, 0);
  EXPECT_EQ(readFile(folder_ / "song(3).musicxml"), kScoreUpAMinorThird);
  // The list is exact, so a temporary file left beside the replaced output would be noticed.
  EXPECT_EQ(folder_.names(), (Names{"song(3).musicxml", "song.musicxml"}));
}

TEST_F(EndToEnd, FailuresLeaveNothingBehind) {
  writeFile(folder_ / "song.musicxml", kScore);
  // B 9 is the highest note there is in octaves 0 to 9, so a single semitone up would need octave
  // 10.
  writeFile(folder_ / "high.musicxml", "<pitch>\n<step>B</step>\n<octave>9</octave>\n</pitch>\n");
  // An output from an earlier run, which the failing run must neither replace nor remove.
  writeFile(folder_ / "high(1).musicxml", "older");
  // A read that fails after a note has been transposed and written: UTF-16
  // that ends in half a character.
  std::string halfCharacter = "\xFF\xFE";
  // A string_view leaves out the zero at the end of the literal; a loop over the literal itself
  // would add one more character to the text.
  for (const char c : std::string_view("<pitch><step>C</step><octave>4</octave></pitch>\n")) {
    halfCharacter += {c, '\0'};
  }
  // A character takes two bytes here, so the single byte added last is the half. The note before
  // it is complete and is transposed before the fault is met.
  writeFile(folder_ / "half.musicxml", halfCharacter + "<");
  writeFile(folder_ / "comment.musicxml", "<a>\n<!-- <pitch>\n" + kScore);
  writeFile(folder_ / "cdata.musicxml", "<a>\r\r<![CDATA[ " + kScore);
  writeFile(folder_ / "utf32.musicxml", std::string("\0\0\xFE\xFF\0\0\0<", 8));
  std::filesystem::create_directory(folder_ / "folder.musicxml");
  // A folder under the output's name: the score can be read, but the result cannot be put in its
  // place.
  std::filesystem::create_directory(folder_ / "song(7).musicxml");
#if !defined(_WIN32)
  // This file can be opened, but reading it from the start fails, since nothing is mapped at
  // address 0. That gives a read error that does not depend on permissions, which root would pass.
  symlink("/proc/self/mem", (folder_ / "unreadable.musicxml").c_str());
#endif
  // Taken after all the preparations, so the later comparison shows only what the runs themselves
  // leave behind.
  const Names before = folder_.names();

  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    std::string errors;
    bool prompted;
  };
  // The prompt appears only if at least one name could be a score: a.txt alone is refused without
  // asking, although an answer is waiting. With --key mistyped, no amount has been set, so
  // song.musicxml leads to the prompt and the run ends at the end of input.
  const Case cases[] = {
      {{"-key", "3"}, "", "notavo: no score file named on the command line\n", false},
      {{"a.txt"},
       "3\n",
       "notavo: a.txt: not a score name: a score name ends in .musicxml, .xml or .mxl\n",
       false},
      {{"-key", "3", ""},
       "",
       "notavo: '': not a score name: a score name ends in .musicxml, .xml or .mxl\n",
       false},
      // A mistyped option is a score name still, told the option it looks like.
      {{"--key", "3", "-fulll", "song.musicxml"},
       "",
       "notavo: --key: not a score name: a score name ends in .musicxml, .xml or .mxl; did you "
       "mean -key?\n"
       "notavo: 3: not a score name: a score name ends in .musicxml, .xml or .mxl\n"
       "notavo: -fulll: not a score name: a score name ends in .musicxml, .xml or .mxl; did you "
       "mean -full?\n"
       "notavo: standard input: end of input before a transposition amount was given\n",
       true},
      {{"song.musicxml"},
       "",
       "notavo: standard input: end of input before a transposition amount was given\n",
       true},
      {{"song.musicxml"},
       "0\nnone\n",
       "notavo: standard input: end of input before a transposition amount was given\n",
       true},
      {{"-key", "3", "missing.musicxml"},
       "",
       "notavo: missing.musicxml: No such file or directory\n",
       false},
      {{"-key", "3", "folder.musicxml"},
       "",
       "notavo: folder.musicxml: no score below this folder (.musicxml, .xml or .mxl)\n",
       false},
      {{"-key", "3", "unreadable.musicxml"},
       "",
       "notavo: unreadable.musicxml: Input/output error\n",
       false},
      {{"-key", "7", "song.musicxml"}, "", "notavo: song(7).musicxml: Is a directory\n", false},
      {{"-key", "2", "half.musicxml"},
       "",
       "notavo: half.musicxml: the UTF-16 text ends in half a character\n",
       false},
      {{"-key", "1", "high.musicxml"},
       "",
       "notavo: high.musicxml:1: the note would move to octave 10, outside 0 to 9\n",
       false},
      // Markup that never closes would hide every later note.
      {{"-key", "1", "comment.musicxml"},
       "",
       "notavo: comment.musicxml:2: the score ends inside a comment\n",
       false},
      {{"-key", "1", "cdata.musicxml"},
       "",
       "notavo: cdata.musicxml:3: the score ends inside a CDATA section\n",
       false},
      {{"-key", "1", "utf32.musicxml"},
       "",
       "notavo: utf32.musicxml: the score is in UTF-32, which notavo does not read; save it as "
       "UTF-8 or UTF-16\n",
       false},
  };
  for (const Case& c : cases) {
#if defined(_WIN32)
    if (c.errors.find("unreadable") != std::string::npos) continue;  // no /proc there
#endif
    const Outcome o = run(c.arguments, c.input);
    EXPECT_EQ(o.status, 1) << c.errors;
    EXPECT_EQ(o.errors, c.errors);
    EXPECT_EQ(o.console.find(kPrompt) != std::string::npos, c.prompted) << c.errors;
    // The folder is shared by all the cases, so a file left by one would also make the later ones
    // fail; the first message points to the cause.
    EXPECT_EQ(folder_.names(), before) << c.errors;
  }
  EXPECT_EQ(readFile(folder_ / "high(1).musicxml"), "older");
}

}  // namespace
}  // namespace notavo::testing
