/*
 * Lists the files a batch at a given RPS path would overwrite, each with its local last-write
 * time.
 */
#include "run/earlier_batches.h"
#include "base/date_text.h"

#include <chrono>
#include <ctime>
#include <filesystem>

#include "base/folders.h"
#include "convert/cotepe_to_rps.h"

namespace vizod {

namespace {

bool IsRegularFile(const std::string& path) {
  std::error_code ignored;
  // symlink_status does not follow links, so a link counts as no file; an error does too.
  return std::filesystem::is_regular_file(
      std::filesystem::symlink_status(PathFromUtf8(path), ignored));
}

std::string LocalTimeOf(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_time_type written =
      std::filesystem::last_write_time(PathFromUtf8(path), error);
  if (error) return "";
  const std::time_t when = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(
          std::chrono::file_clock::to_sys(written)));
  return LocalTimeText(when, "%d/%m/%Y %H:%M");
}

}  // namespace

std::vector<EarlierBatchFile> BatchFilesInFolder::ReplacedBy(const std::string& rpsPath) const {
  std::vector<EarlierBatchFile> files;
  if (IsRegularFile(rpsPath)) files.push_back({rpsPath, LocalTimeOf(rpsPath)});
  // Parts are probed from 1 and the first gap ends the search: with parts 1, 2 and 4, only 1 and 2
  // are listed.
  for (int part = 1;; ++part) {
    const std::string path = RpsPartPath(rpsPath, part);
    if (!IsRegularFile(path)) break;
    files.push_back({path, LocalTimeOf(path)});
  }
  return files;
}

}  // namespace vizod
