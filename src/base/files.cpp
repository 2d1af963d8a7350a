/*
 * Reads regular files under a size limit and replaces files by way of a temporary one renamed into
 * place. A write to the private folder first has private_dir create or check the per-user root,
 * puts the subfolder through the same check, and then calls write_beside; write_file_replacing
 * calls write_beside directly in the target's own folder. Failure is an empty optional or false,
 * with the reason put in the error string where the caller gave one.
 */
#include "base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

#include "base/tr.h"

namespace shell {

namespace fs = std::filesystem;

namespace {
void set_error(std::string* error, std::string msg) {
  if (error) *error = std::move(msg);
}

bool safe_component(std::string_view s) {
  // "." and ".." consist of allowed characters, so the loop below would accept them; they must be
  // refused by name.
  if (s.empty() || s == "." || s == ".." || s.size() > 200) return false;
  for (char c : s) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// One file name of any script: no separator, no control character, not hidden, at most 255 bytes.
bool safe_file_name(std::string_view s) {
  if (s.empty() || s.front() == '.' || s.size() > 255) return false;
  // The bytes are compared as unsigned: as signed values, the bytes of non-ASCII UTF-8 text would
  // be negative and count as control characters.
  for (unsigned char c : s)
    if (c == '/' || c < 0x20 || c == 0x7F) return false;
  return true;
}

// Writes the bytes to `target` through a new temporary file in `dir`, renamed over the target.
// The file is made with `mode` (less the umask); `keep_mode` gives it an existing target's mode.
bool write_beside(const fs::path& dir, const fs::path& target, std::span<const uint8_t> bytes, std::string* error,
                  mode_t mode = 0600, bool keep_mode = false) {
  std::random_device rd;
  // The temporary file shares the target's folder because rename cannot move a file across file
  // systems.
  fs::path temp = dir / (".vornic-" + std::to_string(rd()) + std::to_string(rd()) + ".tmp");
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    set_error(error, std::strerror(errno));
    return false;
  }
  struct stat old;
  // fchmod is not subject to the umask, so the old permission bits are taken over exactly; the
  // mask drops the file type bits.
  if (keep_mode && ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
  size_t off = 0;
  // A write may take fewer bytes than offered, so the loop goes on from the offset reached.
  while (off < bytes.size()) {
    ssize_t w = ::write(fd, bytes.data() + off, bytes.size() - off);
    if (w < 0) {
      if (errno == EINTR) continue;
      set_error(error, std::strerror(errno));
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    off += static_cast<size_t>(w);
  }
  // The data is flushed before the rename, so that after a crash the target's name does not stand
  // for contents that never reached the disk.
  if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), target.c_str()) != 0) {
    set_error(error, std::strerror(errno));
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

// A folder that is really a folder of ours, closed to others; created when missing.
bool own_folder(const fs::path& p) {
  if (::mkdir(p.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  // lstat looks at the entry itself, so a symbolic link to a folder fails the folder test.
  if (::lstat(p.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  // A folder of ours with wider rights is narrowed, not refused: 0755 & 0077 is 0055, so it is set
  // to 0700.
  if ((st.st_mode & 0077) != 0 && ::chmod(p.c_str(), 0700) != 0) return false;
  return true;
}
}  // namespace

std::optional<std::vector<uint8_t>> read_regular_file(const fs::path& path, uint64_t limit, std::string* error) {
  // Without O_NONBLOCK, opening a pipe that has no writer would block here, before its type can be
  // checked.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    set_error(error, std::strerror(errno));
    return std::nullopt;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    // close may change errno, so the reason is saved first.
    const int e = errno;
    ::close(fd);
    set_error(error, std::strerror(e));
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    // A folder has the system's own words; pipes, devices and sockets have ours.
    set_error(error, S_ISDIR(st.st_mode) ? std::string(std::strerror(EISDIR))
                                         : std::string(tr("Không phải tệp thường", "Not a regular file")));
    return std::nullopt;
  }
  if (static_cast<uint64_t>(st.st_size) > limit) {
    ::close(fd);
    set_error(error, "file too large");
    return std::nullopt;
  }
  std::vector<uint8_t> out(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (true) {
    // A full buffer does not prove the end of the file; only a read of 0 bytes does. A 10-byte
    // file fills its buffer, which grows to 65546 bytes if the limit allows, the next read gives
    // 0, and the final resize returns it to 10.
    if (got == out.size()) {
      // The file may have grown since fstat: read on up to the limit.
      if (out.size() >= limit) {
        // At the limit the buffer may not grow, so one byte read aside tells a file of exactly
        // `limit` bytes from a longer one.
        uint8_t probe;
        ssize_t r = ::read(fd, &probe, 1);
        if (r > 0) {
          ::close(fd);
          set_error(error, "file too large");
          return std::nullopt;
        }
        break;
      }
      out.resize(std::min<uint64_t>(limit, out.size() + 65536));
    }
    ssize_t r = ::read(fd, out.data() + got, out.size() - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      set_error(error, std::strerror(errno));
      return std::nullopt;
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  ::close(fd);
  out.resize(got);
  return out;
}

std::optional<fs::path> private_dir() {
  const char* tmp = std::getenv("TMPDIR");
  // A relative TMPDIR is ignored, since the result would depend on the working directory.
  fs::path base = (tmp && *tmp == '/') ? fs::path(tmp) : fs::path("/tmp");
  fs::path dir = base / ("vornic-" + std::to_string(::geteuid()));
  if (!own_folder(dir)) return std::nullopt;
  return dir;
}

std::optional<fs::path> write_private_file(std::string_view sub, std::string_view name, std::span<const uint8_t> bytes,
                                           std::string* error) {
  if (!safe_component(sub) || !safe_file_name(name)) {
    set_error(error, "invalid file name");
    return std::nullopt;
  }
  auto root = private_dir();
  if (!root) {
    set_error(error, "the temporary folder cannot be used");
    return std::nullopt;
  }
  fs::path dir = *root / std::string(sub);
  if (!own_folder(dir)) {
    set_error(error, "the temporary folder cannot be used");
    return std::nullopt;
  }
  fs::path target = dir / std::string(name);
  if (!write_beside(dir, target, bytes, error)) return std::nullopt;
  return target;
}

bool is_private_path(const fs::path& path) {
  if (!path.is_absolute()) return false;
  auto root = private_dir();
  if (!root) return false;
  std::error_code ec;
  fs::path real = fs::canonical(path, ec);
  if (ec) return false;
  // The root is resolved too, as TMPDIR may itself lead through a symbolic link.
  fs::path real_root = fs::canonical(*root, ec);
  if (ec) return false;
  // Paths are compared by component, so "vornic-10001" does not count as inside "vornic-1000". The
  // second condition below leaves out the root itself.
  auto [r, p] = std::mismatch(real_root.begin(), real_root.end(), real.begin(), real.end());
  return r == real_root.end() && p != real.end();
}

bool write_file_replacing(const fs::path& path, std::span<const uint8_t> bytes, std::string* error) {
  fs::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  // A file other programs open: the usual mode for a new one, the old mode for a replaced one.
  return write_beside(dir, path, bytes, error, 0666, true);
}

}  // namespace shell
