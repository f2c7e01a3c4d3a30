#include "upendingresults.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pardel {

namespace {

std::string ErrnoText() {
  return std::strerror(errno);
}

[[noreturn]] void CannotWriteIn(const std::string& Folder, const std::string& Reason) {
  throw std::runtime_error("ERROR: cannot write the results in \"" + Folder + "\": " + Reason);
}

bool IsFolder(const std::string& Name) {
  struct stat st {};
  return stat(Name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& Name) {
  struct stat st {};
  return lstat(Name.c_str(), &st) == 0;
}

std::string BaseName(const std::string& FileName) {
  const size_t slash = FileName.rfind('/');
  return slash == std::string::npos ? FileName : FileName.substr(slash + 1);
}

// A new empty file beside FileName, hidden, of a name no file had:
// ".<name>.<process id>-<8 hex digits>"; created with the modes that the umask gives a new
// file, so that a result moved into place reads as one written there. Returns an empty name,
// errno set, when no file can be created.
std::string CreateBeside(const std::string& FileName) {
  thread_local std::mt19937 random{std::random_device{}()};
  const std::string stem = FolderOf(FileName) + "/." + BaseName(FileName) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%ld-%08x", static_cast<long>(getpid()),
                  static_cast<unsigned>(random()));
    const std::string name = stem + suffix;
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      return name;
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

// The process that made Entry, a name that CreateBeside gave beside one of Names, or 0.
long MakerOf(const std::string& Entry, const std::vector<std::string>& Names) {
  for (const std::string& name : Names) {
    std::string stem(1, '.');
    stem.append(BaseName(name)).push_back('.');
    if (Entry.compare(0, stem.size(), stem) != 0) continue;
    long pid = 0;
    unsigned random = 0;
    int end = 0;
    if (std::sscanf(Entry.c_str() + stem.size(), "%ld-%8x%n", &pid, &random, &end) == 2 &&
        stem.size() + end == Entry.size() && pid > 0)
      return pid;
  }
  return 0;
}

// A run that was killed (by the kernel when memory ran out, say) leaves its pending files;
// those of processes that no longer exist are removed.
void RemoveLeftovers(const std::string& Folder, const std::vector<std::string>& Names) {
  DIR* dir = opendir(Folder.c_str());
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    const long pid = MakerOf(entry->d_name, Names);
    if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
      unlinkat(dirfd(dir), entry->d_name, 0);
  }
  closedir(dir);
}

// The folder's status, once it is known to be a folder that this process can write in.
struct stat CheckFolder(const std::string& Folder) {
  struct stat st {};
  if (stat(Folder.c_str(), &st) != 0) CannotWriteIn(Folder, "no such folder");
  if (!S_ISDIR(st.st_mode)) CannotWriteIn(Folder, "not a folder");
  const std::string scratch = CreateBeside(Folder + "/scratch");
  if (scratch.empty()) CannotWriteIn(Folder, ErrnoText());
  unlink(scratch.c_str());
  return st;
}

// In a shared folder (sticky bit) only the owner of a file, or of the folder, may replace it.
void CheckReplaceable(const std::string& Folder, const struct stat& FolderStat,
                      const std::string& Name) {
  struct stat st {};
  const uid_t me = geteuid();
  if (!(FolderStat.st_mode & S_ISVTX) || me == 0 || FolderStat.st_uid == me ||
      lstat(Name.c_str(), &st) != 0 || st.st_uid == me)
    return;
  CannotWriteIn(Folder, "\"" + Name + "\" belongs to another user");
}

} // namespace

std::string FolderOf(const std::string& FileName) {
  const size_t slash = FileName.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : FileName.substr(0, slash);
}

TPendingResults::TPendingResults(std::vector<std::string> Earlier, std::string Kept)
    : Earlier_(std::move(Earlier)), Kept_(std::move(Kept)),
      Folder_(FolderOf(Kept_.empty() ? Earlier_.front() : Kept_)) {
  const struct stat folder = CheckFolder(Folder_);
  std::vector<std::string> names = Earlier_;
  if (!Kept_.empty()) names.push_back(Kept_);
  for (const std::string& name : names) {
    if (IsFolder(name)) CannotWriteIn(Folder_, "\"" + name + "\" is a folder");
    CheckReplaceable(Folder_, folder, name);
  }
  RemoveLeftovers(Folder_, names);
  if (!Kept_.empty() && Exists(Kept_) && access(Kept_.c_str(), W_OK) != 0)
    CannotWriteIn(Folder_, "\"" + Kept_ + "\" is read-only");
}

TPendingResults::~TPendingResults() {
  if (!Committed_) RemovePending();
}

const std::string& TPendingResults::File(const std::string& FileName) {
  for (const auto& [final, pending] : Pending_)
    if (final == FileName) return pending;
  const std::string pending = CreateBeside(FileName);
  if (pending.empty())
    throw std::runtime_error("Unable to create file \"" + FileName + "\" (" + ErrnoText() + ")");
  Pending_.emplace_back(FileName, pending);
  return Pending_.back().second;
}

std::string TPendingResults::Named(std::string Text) const {
  for (const auto& [final, pending] : Pending_)
    for (size_t at = Text.find(pending); at != std::string::npos;
         at = Text.find(pending, at + final.size()))
      Text.replace(at, pending.size(), final);
  return Text;
}

void TPendingResults::Commit(TRunLog& Log) {
  std::vector<std::string> replaced = Earlier_;
  for (const auto& entry : Pending_)
    if (std::find(replaced.begin(), replaced.end(), entry.first) == replaced.end())
      replaced.push_back(entry.first);
  for (const std::string& name : replaced) {
    if (!Exists(name)) continue;
    const std::string aside = CreateBeside(name);
    if (aside.empty() || std::rename(name.c_str(), aside.c_str()) != 0) {
      const std::string reason = ErrnoText();
      if (!aside.empty()) unlink(aside.c_str());
      Restore();
      throw std::runtime_error("ERROR: cannot replace the result file \"" + name + "\": " + reason);
    }
    Aside_.emplace_back(name, aside);
  }
  for (const auto& [final, pending] : Pending_) {
    if (std::rename(pending.c_str(), final.c_str()) != 0) {
      const std::string reason = ErrnoText();
      Restore();
      throw std::runtime_error("ERROR: cannot write the result file \"" + final + "\": " + reason);
    }
    Placed_.push_back(final);
  }
  Committed_ = true;
  for (const auto& [earlier, aside] : Aside_) {
    if (unlink(aside.c_str()) != 0)
      throw std::runtime_error("ERROR: cannot delete the earlier result file \"" + earlier +
                               "\" (kept as \"" + aside + "\"): " + ErrnoText());
    if (std::find(Earlier_.begin(), Earlier_.end(), earlier) != Earlier_.end()) {
      Log.Add("WARNING: File " + earlier + " is deleted");
      Log.ProcessEvents();
    }
  }
}

// Undoes a commit that failed: the new files placed go, the earlier ones come back.
void TPendingResults::Restore() {
  for (const std::string& final : Placed_) unlink(final.c_str());
  for (const auto& [earlier, aside] : Aside_) std::rename(aside.c_str(), earlier.c_str());
  Placed_.clear();
  Aside_.clear();
  RemovePending();
}

void TPendingResults::RemovePending() {
  for (const auto& entry : Pending_) unlink(entry.second.c_str());
  Pending_.clear();
}

} // namespace pardel
