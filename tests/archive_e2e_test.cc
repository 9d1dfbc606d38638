// End-to-end: every compressed score notavo writes is read whole by the
// readers musicians and libraries use: Info-ZIP's unzip, 7-Zip and
// Python's zipfile, each testing every entry against its CRC. The
// archives are made by other writers (Python, Info-ZIP, 7-Zip), with
// every kind of entry they make.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace notavo::testing {
namespace {

const std::string kScore =
    "<?xml version=\"1.0\"?>\n<score-partwise>\n  <part id=\"P1\">\n"
    "    <measure number=\"1\">\n      <note>\n        <pitch>\n"
    "          <step>A</step>\n          <octave>4</octave>\n        </pitch>\n"
    "      </note>\n    </measure>\n  </part>\n</score-partwise>\n";
const std::string kContainer =
    "<container><rootfiles><rootfile full-path=\"s.xml\"/></rootfiles></container>";

bool have(const std::string& command) {
  return std::system(("command -v " + command + " >/dev/null 2>&1").c_str()) == 0;
}

// The exit status of `command` run in `folder`.
int statusIn(const std::string& folder, const std::string& command) {
  const int status =
      std::system(("cd '" + folder + "' && (" + command + ") >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What Info-ZIP's unzip and 7-Zip say of the archive `name` in `folder`,
// tested with the password "pw": their exit statuses.
struct Verdicts {
  int unzip, sevenZip;
  bool operator==(const Verdicts&) const = default;
};
Verdicts readersOf(const std::string& folder, const std::string& name) {
  const std::string quoted = "'" + name + "'";
  return Verdicts{statusIn(folder, "unzip -P pw -tqq " + quoted),
                  statusIn(folder, "7z t -ppw " + quoted)};
}

std::ostream& operator<<(std::ostream& out, const Verdicts& v) {
  return out << "unzip " << v.unzip << ", 7z " << v.sevenZip;
}

// The archives among `names` in `folder` that Python's zipfile does not read
// whole, one a line (one run: python3 is slow to start).
std::string notWholeForPython(const std::string& folder, const std::vector<std::string>& names) {
  writeFile(folder + "/check.py", R"(import sys, zipfile
with open('not-whole.txt', 'w') as out:
    for name in sys.argv[1:]:
        try:
            z = zipfile.ZipFile(name); z.setpassword(b'pw')
            if z.testzip() is None: continue
        except Exception:
            pass
        out.write(name + '\n')
)");
  std::string command = "python3 check.py";
  for (const std::string& name : names) command += " '" + name + "'";
  if (statusIn(folder, command) != 0) return "python3 check.py failed";
  return readFile(folder + "/not-whole.txt");
}

class ArchiveReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have("unzip") || !have("7z") || !have("zip") || !have("python3")) {
      GTEST_SKIP() << "unzip, 7z (p7zip-full), zip and python3 judge and make the archives";
    }
    writeFile(folder_ / "s.xml", kScore);
    std::filesystem::create_directory(folder_ / "META-INF");
    writeFile(folder_ / "META-INF/container.xml", kContainer);
  }
  Outcome run(std::vector<std::string> arguments) {
    return runNotavo(invocationOf(std::move(arguments), "", folder_.path()));
  }
  TempFolder folder_;
};

TEST_F(ArchiveReaders, EveryKindOfEntryComesOutWholeForEveryReader) {
  // Python writes each method with and without a data descriptor (it adds
  // one when it cannot seek), and in the ZIP64 form or not.
  writeFile(folder_ / "make.py", R"(import io, zipfile
score = open('s.xml', 'rb').read()
container = open('META-INF/container.xml', 'rb').read()
class Unseekable(io.RawIOBase):
    def __init__(self): self.bytes = bytearray()
    def writable(self): return True
    def write(self, data): self.bytes += data; return len(data)
methods = {'stored': zipfile.ZIP_STORED, 'deflated': zipfile.ZIP_DEFLATED,
           'bzip2': zipfile.ZIP_BZIP2, 'lzma': zipfile.ZIP_LZMA}
for label, method in methods.items():
    for descriptor in (False, True):
        for zip64 in (False, True):
            out = Unseekable() if descriptor else io.BytesIO()
            with zipfile.ZipFile(out, 'w') as z:
                for name, data, how in (('META-INF/container.xml', container, zipfile.ZIP_DEFLATED),
                                        ('s.xml', score, method if method < 12 else zipfile.ZIP_DEFLATED),
                                        ('notes.txt', b'for the band ' * 300, method)):
                    info = zipfile.ZipInfo(name, (2024, 5, 1, 12, 0, 0))
                    info.compress_type = how
                    with z.open(info, 'w', force_zip64=zip64) as entry:
                        entry.write(data)
            name = label + ('-descriptor' if descriptor else '') + ('-zip64' if zip64 else '')
            open(name + '.mxl', 'wb').write(out.bytes if descriptor else out.getvalue())
)");
  ASSERT_EQ(statusIn(folder_.path(), "python3 make.py"), 0);
  writeFile(folder_ / "notes.txt", "for the band only");
  // Info-ZIP encrypts with a data descriptor, 7-Zip without one.
  ASSERT_EQ(statusIn(folder_.path(),
                     "zip -q -X info-zip-encrypted.mxl META-INF/container.xml "
                     "s.xml && zip -q -X -P pw info-zip-encrypted.mxl notes.txt"),
            0);
  ASSERT_EQ(statusIn(folder_.path(),
                     "7z a -tzip 7-zip-encrypted.mxl META-INF/container.xml s.xml && "
                     "7z a -tzip -ppw -mem=ZipCrypto 7-zip-encrypted.mxl notes.txt"),
            0);

  std::vector<std::string> names;
  for (const std::string method : {"stored", "deflated", "bzip2", "lzma"}) {
    for (const std::string descriptor : {"", "-descriptor"}) {
      for (const std::string zip64 : {"", "-zip64"}) names.push_back(method + descriptor + zip64);
    }
  }
  names.push_back("info-zip-encrypted");
  names.push_back("7-zip-encrypted");
  std::vector<std::string> arguments = {"-q", "-key", "2"};
  for (const std::string& name : names) arguments.push_back(name + ".mxl");
  const Outcome o = run(arguments);
  ASSERT_EQ(o.status, 0) << o.errors;

  std::vector<std::string> archives;
  for (const std::string& name : names) {
    const Verdicts input = readersOf(folder_.path(), name + ".mxl");
    const Verdicts output = readersOf(folder_.path(), name + "(2).mxl");
    // Each reader judges the output as it judged the input: whole, but for
    // Info-ZIP, which has no LZMA and says so (81) of both.
    EXPECT_EQ(output, input) << name;
    EXPECT_EQ(output, (Verdicts{name.starts_with("lzma") ? 81 : 0, 0})) << name;
    archives.push_back(name + ".mxl");
    archives.push_back(name + "(2).mxl");
  }
  EXPECT_EQ(notWholeForPython(folder_.path(), archives), "");
}

TEST_F(ArchiveReaders, AnEncryptedEntryOfOverFourGigabytesKeepsItsZip64Descriptor) {
  // Info-ZIP writes an entry read from a pipe with a data descriptor, and
  // one of over 4 GiB in the ZIP64 form: the copy's descriptor must be of
  // that form too, or unzip takes the archive for a zip bomb. (Zeros
  // deflate to some 18 MB; the test takes about half a minute.)
  ASSERT_EQ(statusIn(folder_.path(),
                     "zip -q -X big.mxl META-INF/container.xml s.xml && "
                     "head -c 4294967400 /dev/zero | zip -q -1 -P pw big.mxl -"),
            0);
  const Outcome o = run({"-q", "-key", "2", "big.mxl"});
  ASSERT_EQ(o.status, 0) << o.errors;
  EXPECT_EQ(statusIn(folder_.path(), "unzip -P pw -tqq 'big(2).mxl'"), 0);
  EXPECT_EQ(statusIn(folder_.path(), "7z t -ppw 'big(2).mxl'"), 0);
}

}  // namespace
}  // namespace notavo::testing
