/*
 * Decides from a file's content how a score is held, and hands the caller one interface for either
 * case. Plain text keeps the reader that made the decision; an archive is passed on by name to
 * openZipScore. A failure to read is reported under the input's name, a failure to write under the
 * output's.
 */
#include "io/open_score.h"

#include "io/messages.h"
#include "io/zip_score.h"

namespace notavo {

namespace {

// A score file that is the text itself.
class TextScore : public ScoreContainer {
 public:
  TextScore(std::string name, std::unique_ptr<ScoreReader> reader)
      : name_(std::move(name)), reader_(std::move(reader)) {}

  std::optional<FileFailure> look(const TextLook& look) override {
    if (auto reason = look(*reader_)) return FileFailure{name_, *reason};
    return std::nullopt;
  }

  std::optional<FileFailure> rewrite(const std::string& outputName, ScoreWriter& writer,
                                     const TextRewrite& rewrite) override {
    // The output takes its encoding, byte order mark and permissions from the input, and must
    // exist before `rewrite` sends its first bytes.
    if (auto failure = writer.create(outputName, reader_->encoding(), reader_->byteOrderMark(),
                                     reader_->permissions())) {
      return failure;
    }
    // The callback hands a write failure back to `rewrite` as a result, already bearing the
    // output's name.
    return rewrite(*reader_, name_, [&](std::string_view bytes) -> std::optional<FileFailure> {
      if (auto reason = writer.write(bytes)) return FileFailure{outputName, *reason};
      return std::nullopt;
    });
  }

 private:
  std::string name_;
  std::unique_ptr<ScoreReader> reader_;
};

}  // namespace

std::optional<FileFailure> openScore(const std::string& name,
                                     std::unique_ptr<ScoreContainer>& container) {
  auto reader = std::make_unique<ScoreReader>();
  if (auto reason = reader->open(name)) return FileFailure{name, *reason};
  if (reader->isZipArchive()) {
    if (reader->isEmptyZipArchive()) return FileFailure{name, std::string(messages::kNoEntries)};
    // Taken while the reader still exists, as the next line destroys it.
    const std::optional<unsigned> permissions = reader->permissions();
    reader.reset();  // the archive is opened anew, as a zip
    container = openZipScore(name, permissions);
  } else {
    container = std::make_unique<TextScore>(name, std::move(reader));
  }
  return std::nullopt;
}

}  // namespace notavo
