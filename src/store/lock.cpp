/*
 * Holds a data folder through flock on an open descriptor: `take` opens and locks it, moves hand
 * it over, and closing it lets the folder go.
 */
#include "store/lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "store/store.h"

namespace store {

FolderLock FolderLock::take(const std::string& folder) {
  if (!make_folders(folder).empty()) return FolderLock(-1, false);
  const std::string path = (std::filesystem::path(folder) / "vornic.lock").string();
  // Closed on exec: a program the run starts must not keep the folder locked after it ends.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return FolderLock(-1, false);
  int rc;
  do rc = ::flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc == 0) return FolderLock(fd, false);
  // errno is read before close can overwrite it. Only EWOULDBLOCK means another holder; other
  // failures give neither busy nor held.
  const bool busy = errno == EWOULDBLOCK;
  ::close(fd);
  return FolderLock(-1, busy);
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    // Leaves -1 in the source, so its destructor cannot close the descriptor now owned here.
    fd_ = std::exchange(other.fd_, -1);
    busy_ = other.busy_;
  }
  return *this;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace store
