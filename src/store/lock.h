#pragma once
// One run per data folder: an exclusive lock on "vornic.lock" beside the database file, held
// while the run lasts. A second run on the same folder finds it taken and writes nothing.
#include <string>
#include <utility>

namespace store {

class FolderLock {
 public:
  // Takes the lock of the folder (created with its parents when missing). A folder or file
  // system where no lock can be made gives a lock that holds nothing: the run goes on as
  // before, and opening the store reports what is wrong with the folder.
  static FolderLock take(const std::string& folder);

  FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)), busy_(other.busy_) {}
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

  // Another run holds the folder.
  bool busy() const { return busy_; }
  // This run holds the folder.
  bool held() const { return fd_ >= 0; }

 private:
  FolderLock(int fd, bool busy) : fd_(fd), busy_(busy) {}
  int fd_ = -1;
  bool busy_ = false;
};

}  // namespace store
