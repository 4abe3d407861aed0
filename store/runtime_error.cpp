#include "store/runtime_error.h"

#include <cerrno>

namespace norva {

int DosCodeFromErrno(int err) {
  switch (err) {
    case 0:
      return 0;
    case ENOENT:
      return kErrFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kErrPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case ETXTBSY:
      return kErrAccessDenied;
    case EBADF:
      return kErrFileNotOpen;
    default:
      // ENOSPC, EIO, EDQUOT, EFBIG and the rest: the write/disk error.
      return kErrWriteFailed;
  }
}

}  // namespace norva
