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

// The folder of a file name: the part before its last '/', "." when it has none.
std::string FolderOf(const std::string& FileName) {
  const size_t slash = FileName.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : FileName.substr(0, slash);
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

TPendingResults::TPendingResults(std::vector<std::string> Earlier, std::string Kept)
    : Earlier_(std::move(Earlier)) {
  const std::string folder = FolderOf(Kept.empty() ? Earlier_.front() : Kept);
  const struct stat status = CheckFolder(folder);
  std::vector<std::string> names = Earlier_;
  if (!Kept.empty()) names.push_back(Kept);
  for (const std::string& name : names) {
    if (IsFolder(name)) CannotWriteIn(folder, "\"" + name + "\" is a folder");
    CheckReplaceable(folder, status, name);
  }
  RemoveLeftovers(folder, names);
  if (!Kept.empty() && Exists(Kept) && access(Kept.c_str(), W_OK) != 0)
    CannotWriteIn(folder, "\"" + Kept + "\" is read-only");
}

TPendingResults::~TPendingResults() {
  if (!Committed_) RemovePending();
}

std::string TPendingResults::File(const std::string& FileName) {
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
  TNames moved; // earlier file, temporary name
  for (const std::string& name : replaced) {
    if (!Exists(name)) continue;
    const std::string aside = CreateBeside(name);
    if (aside.empty() || std::rename(name.c_str(), aside.c_str()) != 0) {
      const std::string reason = ErrnoText();
      if (!aside.empty()) unlink(aside.c_str());
      Restore(moved, 0);
      throw std::runtime_error("ERROR: cannot replace the result file \"" + name + "\": " + reason);
    }
    moved.emplace_back(name, aside);
  }
  for (size_t i = 0; i < Pending_.size(); ++i) {
    const auto& [final, pending] = Pending_[i];
    if (std::rename(pending.c_str(), final.c_str()) != 0) {
      const std::string reason = ErrnoText();
      Restore(moved, i);
      throw std::runtime_error("ERROR: cannot write the result file \"" + final + "\": " + reason);
    }
  }
  Committed_ = true;
  for (const auto& [earlier, aside] : moved) {
    if (unlink(aside.c_str()) != 0)
      throw std::runtime_error("ERROR: cannot delete the earlier result file \"" + earlier +
                               "\" (kept as \"" + aside + "\"): " + ErrnoText());
    if (std::find(Earlier_.begin(), Earlier_.end(), earlier) != Earlier_.end()) {
      Log.Add("WARNING: File " + earlier + " is deleted");
      Log.ProcessEvents();
    }
  }
}

void TPendingResults::Restore(const TNames& Aside, size_t Placed) {
  for (size_t i = 0; i < Placed; ++i) unlink(Pending_[i].first.c_str());
  for (const auto& [earlier, aside] : Aside) std::rename(aside.c_str(), earlier.c_str());
  RemovePending();
}

void TPendingResults::RemovePending() {
  for (const auto& entry : Pending_) unlink(entry.second.c_str());
  Pending_.clear();
}

} // namespace pardel
