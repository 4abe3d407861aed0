#include "export/output_files.h"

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

void ExportFiles::Create() {
  // A directory that is not there is named as such, before any file is made.
  const std::string host = paths_.Resolve(directory_);
  if (host.empty() || !paths_.fs().IsDirectory(host))
    throw RuntimeError(kErrPathNotFound, "create " + titles.displayName());
  titles.Create();
  issues.Create();
  artist.Create();
  errors.Create();
  authors.Create();
}

void ExportFiles::Close() {
  titles.Close();
  issues.Close();
  artist.Close();
  errors.Close();
  authors.Close();
}

}  // namespace norva
