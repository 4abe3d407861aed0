/*
 * Opens and closes the five output files and gets rid of the ones they replace. Create collects
 * the replaced files in aside_ and hands them to a thread; from then until the join in Close or
 * the destructor, aside_ belongs to that thread.
 */
#include "export/output_files.h"

#include <system_error>

#include "store/runtime_error.h"

namespace norva {

ExportFiles::ExportFiles(const DosPaths& paths, const std::string& dir)
    : paths_(paths),
      directory_(dir),
      titles(paths.fs(), paths.Resolve(dir + std::string(kTitlesFile)),
             dir + std::string(kTitlesFile)),
      issues(paths.fs(), paths.Resolve(dir + std::string(kIssuesFile)),
             dir + std::string(kIssuesFile)),
      artist(paths.fs(), paths.Resolve(dir + std::string(kArtistFile)),
             dir + std::string(kArtistFile)),
      errors(paths.fs(), paths.Resolve(dir + std::string(kErrorsFile)),
             dir + std::string(kErrorsFile)),
      authors(paths.fs(), paths.Resolve(dir + std::string(kAuthorsFile)),
              dir + std::string(kAuthorsFile)) {}

// Covers a run left by an exception before Close: destroying a thread that is still joinable would
// end the program.
ExportFiles::~ExportFiles() {
  if (letGo_.joinable()) letGo_.join();
}

// Keeps each result code for Close to raise, since an exception leaving the thread would end the
// program.
void ExportFiles::LetGo() {
  for (PutAside& a : aside_) a.closed = a.file->Close();
}

void ExportFiles::Create() {
  // A directory that is not there is named as such, before any file is made.
  const std::string host = paths_.Resolve(directory_);
  if (host.empty() || !paths_.fs().IsDirectory(host))
    throw RuntimeError(kErrPathNotFound, "create " + titles.displayName());
  for (BufferedFileWriter* w : {&titles, &issues, &artist, &errors, &authors}) {
    std::unique_ptr<RandomFile> old;
    w->Create(&old);
    if (old) aside_.push_back(PutAside{std::move(old), w->displayName()});
  }
  // The thread starts only once the list is complete, as adding to it could move the elements
  // being closed.
  if (aside_.empty()) return;
  try {
    letGo_ = std::thread([this] { LetGo(); });
  } catch (const std::system_error&) {
    LetGo();  // no thread to spare: here, then
  }
}

// The join comes first so that the codes are final, and an old file's error is raised only after
// the new files are closed.
void ExportFiles::Close() {
  if (letGo_.joinable()) letGo_.join();
  titles.Close();
  issues.Close();
  artist.Close();
  errors.Close();
  authors.Close();
  for (const PutAside& a : aside_)
    if (a.closed != 0) throw RuntimeError(a.closed, "close " + a.displayName);
  aside_.clear();
}

}  // namespace norva
