#include "cli/score_list.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "cli/messages.h"
#include "cli/options.h"
#include "cli/score_name.h"
#include "io/file_system.h"
#include "io/score_folders.h"

namespace notavo {

namespace {

// `a` and `b` joined by a '/', where both are there.
std::string joined(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a.back() == '/' || a.back() == '\\' ? a + b : a + "/" + b;
}

// The last name of a folder's path, without the separators behind it; empty
// for "." and the like, whose tree starts right in the output folder.
std::string lastNameOf(std::string folder) {
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  const std::size_t slash = lastSeparatorIn(folder);
  std::string last = slash == std::string::npos ? folder : folder.substr(slash + 1);
  if (last == "." || last == ".." || last == "/" || last.ends_with(':')) last.clear();
  return last;
}

// The folder part of a '/'-separated path, empty for a bare name.
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void addFolder(const std::string& folder, const std::optional<std::string>& outputRoot,
               ScoreList& list) {
  std::optional<FileId> skip;
  std::string outputTree;  // where this folder's tree of outputs goes
  if (outputRoot) {
    skip = fileIdOf(*outputRoot);
    outputTree = joined(*outputRoot, lastNameOf(normalPathOf(folder)));
    list.outputTrees.push_back(outputTree);
  }
  std::vector<std::string> files;
  for (FileFailure& failure : filesBelow(folder, skip, files)) {
    list.refused.push_back(std::move(failure));
  }
  const std::size_t before = list.jobs.size() + list.outputsPassedOver;
  for (const std::string& file : files) {
    const std::optional<ScoreName> name = splitScoreName(file);
    if (!name) continue;  // not a score
    const std::string path = joined(folder, file);
    const std::optional<FileFacts> facts = fileFactsOf(path);
    if (!facts) {
      // A link that leads nowhere: told, and passed over.
      list.warnings.push_back(FileFailure{path, std::string(messages::kLinkToNothing)});
      ++list.outputsPassedOver;
      continue;
    }
    // An output of an earlier run, beside the score it was written from.
    if (const auto source = sourceOfOutputName(*name);
        source && fileExists(joined(folder, *source))) {
      ++list.outputsPassedOver;
      continue;
    }
    ScoreJob job{path, {}, facts->id, facts->size};
    if (outputRoot) job.outputFolder = joined(outputTree, folderOf(file));
    list.jobs.push_back(std::move(job));
  }
  if (list.jobs.size() + list.outputsPassedOver == before) {
    list.refused.push_back(FileFailure{folder, std::string(messages::kNoScoreInFolder)});
  }
}

// True when the folder `inner` lies below `outer`, whatever the names: the
// walk of `outer` passes it over.
bool liesBelow(const std::string& inner, const std::string& outer) {
  const std::optional<FileId> target = fileIdOf(outer);
  if (!target) return false;
  std::error_code error;
  std::filesystem::path folder = std::filesystem::absolute(pathOf(inner), error).lexically_normal();
  if (!folder.has_filename()) folder = folder.parent_path();  // "out/"
  folder = folder.parent_path();
  for (; !error && !folder.empty(); folder = folder.parent_path()) {
    if (fileIdOf(nameOf(folder)) == target) return true;
    if (folder == folder.parent_path()) break;
  }
  return false;
}

// True when a score's name stands anywhere below `folder`.
bool holdsScores(const std::string& folder) {
  std::vector<std::string> files;
  filesBelow(folder, std::nullopt, files);
  return std::any_of(files.begin(), files.end(),
                     [](const std::string& file) { return splitScoreName(file).has_value(); });
}

}  // namespace

ScoreList listScores(const std::vector<std::string>& names,
                     const std::optional<std::string>& outputRoot) {
  ScoreList list;
  if (outputRoot && isFolder(*outputRoot) && !isOutputFolder(*outputRoot)) {
    for (const std::string& name : names) {
      if (name != kStandardStreams && isFolder(name) && liesBelow(*outputRoot, name) &&
          holdsScores(*outputRoot)) {
        list.outputFolderHoldsScores =
            FileFailure{*outputRoot, std::string(messages::kOutputFolderHoldsScores)};
        return list;
      }
    }
  }
  for (const std::string& name : names) {
    if (name == kStandardStreams) {
      list.jobs.push_back(ScoreJob{name, {}, {}, {}});
    } else if (isFolder(name)) {
      addFolder(name, outputRoot, list);
    } else if (splitScoreName(name)) {
      list.jobs.push_back(ScoreJob{name, outputRoot.value_or(std::string()), {}, {}});
    } else {
      std::string reason(messages::kNotAScoreName);
      // "--key 3" is two score names, as ever; the first is told the option.
      if (const std::optional<std::string_view> option = optionLike(name)) {
        reason += messages::didYouMean(*option);
      }
      list.refused.push_back(FileFailure{shownName(name), std::move(reason)});
    }
  }
  // A score named twice (again, by a link, by another spelling, or in a
  // folder named too) is transposed once, as first named.
  std::set<FileId> seen;
  std::erase_if(list.jobs, [&](ScoreJob& job) {
    if (job.input == kStandardStreams) return false;
    if (!job.file) {
      if (const std::optional<FileFacts> facts = fileFactsOf(job.input)) {
        job.file = facts->id;
        job.size = facts->size;
      }
    }
    // One that is not there fails by its name, once for each.
    return job.file && !seen.insert(*job.file).second;
  });
  return list;
}

}  // namespace notavo
