// file_safety.h - how a user's file is saved, decided once for both sides:
// the layer plug-in (layer/file_replacement.cpp, through the viewer's file
// functions) and the host programs (hosts/common/replace_file.cpp, through
// the system's). Header-only, so that the plug-in shares it without linking
// program code. It only looks (lstat, access, the process's ids); it
// changes nothing.
//
// Which way each name takes:
//
// | The name                                                  | Way                     |
// |-----------------------------------------------------------|-------------------------|
// | missing, in a folder that takes new files                 | Replace (a new file)    |
// | a regular file the user may not write (chmod 444)         | InPlace: the plain      |
// |                                                           | write, which refuses it |
// | a regular file with other hard links                      | InPlace: every link     |
// |                                                           | sees the new content    |
// | a regular file whose owner and group the user cannot give | InPlace                 |
// | to a new file (another user's file in a shared folder)    |                         |
// | a regular file in a folder that takes no new files        | InPlace                 |
// | any other regular file                                    | Replace, mode, owner    |
// |                                                           | and group kept          |
// | a character device or a FIFO (/dev/null, a pipe)          | InPlace                 |
// | a folder, a socket, a block device                        | Refuse                  |
// | a link in a sticky world-writable folder (/tmp) owned by  | Refuse (EACCES), as the |
// | neither that folder's owner nor the user                  | kernel's guard does     |
//
// Replace: a new file beside the target, written, synced, given the old
// mode, owner and group, renamed over the target, and the folder synced.
// InPlace: the target opened for writing and truncated, as a shell
// redirection does it; a crash in the middle leaves a partial file.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

namespace filesafety {

constexpr int kMaxLinks = 40;               // as the kernel's own limit on a path's links
constexpr std::size_t kMaxBaseInName = 200; // keeps a temporary's name within NAME_MAX

inline std::string folderOf(const std::string &path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

inline std::string baseOf(const std::string &path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The start of a temporary's name beside `target`: ".<name>."; the caller
// adds a unique part and ".tmp".
inline std::string temporaryStem(const std::string &target) {
  return folderOf(target) + "/." + baseOf(target).substr(0, kMaxBaseInName) + ".";
}

// The kernel's protected-symlinks rule, applied whatever the system's
// setting: in a sticky world-writable folder a link is followed only when it
// belongs to the folder's owner or to the user. Resolving links by hand must
// not bypass it, or a link planted in /tmp turns root's save into a write to
// any file.
inline bool mayFollowLink(const std::string &link, const struct stat &linkStatus) {
  struct stat folder {};
  if (stat(folderOf(link).c_str(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || linkStatus.st_uid == folder.st_uid || linkStatus.st_uid == geteuid();
}

struct Target {
  std::string path;           // the file to be written, links followed
  bool exists = false;        // `status` is filled only then
  struct stat status {};      // lstat of `path`
  int error = 0;              // errno when the name cannot be resolved, else 0
  bool protectedLink = false; // error is EACCES because of mayFollowLink
};

// Follows links at `path` until a name that is not one or does not exist.
inline Target resolveTarget(const std::string &path) {
  Target target;
  target.path = path;
  for (int link = 0; link <= kMaxLinks; ++link) {
    if (lstat(target.path.c_str(), &target.status) != 0) {
      if (errno != ENOENT) target.error = errno;
      return target;
    }
    if (!S_ISLNK(target.status.st_mode)) {
      target.exists = true;
      return target;
    }
    if (!mayFollowLink(target.path, target.status)) {
      target.error = EACCES;
      target.protectedLink = true;
      return target;
    }
    char next[PATH_MAX + 1];
    const ssize_t length = readlink(target.path.c_str(), next, PATH_MAX);
    if (length < 0) {
      target.error = errno;
      return target;
    }
    next[length] = '\0';
    target.path = next[0] == '/' ? std::string(next) : folderOf(target.path) + "/" + next;
  }
  target.error = ELOOP;
  return target;
}

// Whether a new file made by this process can be given `status`'s owner and
// group (fchown), so that replacing the file changes neither.
inline bool canGiveOwnerAndGroup(const struct stat &status) {
  const uid_t user = geteuid();
  if (user == 0) return true;
  if (status.st_uid != user) return false;
  if (status.st_gid == getegid()) return true;
  const int count = getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int got = getgroups(count, groups.data());
  for (int i = 0; i < got; ++i)
    if (groups[static_cast<std::size_t>(i)] == status.st_gid) return true;
  return false;
}

// Whether the user may do what `mode` (W_OK, X_OK) says on `path`, with the
// effective ids, as an open would be judged.
inline bool userMay(const std::string &path, int mode) {
  return faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0;
}

enum class Way { Replace, InPlace, Refuse };

// The way for a resolved target (the table above). A folder that takes no
// new files is found when the temporary cannot be made; the caller then
// writes in place.
inline Way chooseWay(const Target &target) {
  if (!target.exists) return Way::Replace;
  const mode_t type = target.status.st_mode & S_IFMT;
  if (type == S_IFCHR || type == S_IFIFO) return Way::InPlace;
  if (type != S_IFREG) return Way::Refuse;
  if (!userMay(target.path, W_OK)) return Way::InPlace;
  if (target.status.st_nlink > 1) return Way::InPlace;
  if (!canGiveOwnerAndGroup(target.status)) return Way::InPlace;
  return Way::Replace;
}

// Whether the folder of `target` lets this user add a file (for a caller
// that cannot learn why a creation failed).
inline bool folderTakesNewFiles(const std::string &target) {
  return userMay(folderOf(target), W_OK | X_OK);
}

// Whether a failure to create the temporary means the folder takes no new
// files for this user (rather than a full disk), so that the plain write in
// place is what is left.
inline bool folderRefusesNewFiles(int reason) {
  return reason == EACCES || reason == EPERM;
}

} // namespace filesafety
