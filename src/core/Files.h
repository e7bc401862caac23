#pragma once
// Safe writing of files: every new file is written under a temporary name
// beside its target and renamed over it only when complete and on the disk;
// outputs are checked against the file being worked on by device and inode;
// only regular files are read or replaced. Every writer of the program goes
// through these pieces.
#include <memory>
#include <string>
#include <sys/types.h>

#include "core/Stream.h"

namespace vornel {

// True when both paths lead to the same file on disk (by device and inode,
// following links), or are the same text.
bool SameFile(const std::string& a, const std::string& b);

// False, after the error "Cannot write to OUTPUT: it is the file being worked
// on (INPUT)", when output leads to input; true otherwise.
bool OutputIsNotInput(const std::string& output, const std::string& input);

// True when path leads to a regular file; asks without opening it.
bool IsRegularFile(const std::string& path);

// The message for a file that could not be opened: "PATH is not a regular
// file" when it names something else that exists, else "Failed to open file PATH".
std::string OpenFailureText(const std::string& path);

// Reports the error "Failed to write to " + path.
void ReportWriteFailure(const std::string& path);
// Reports the error "Failed to open file PATH for reading and writing".
void ShowWriteOpenFailure(const std::string& path);

// Puts a folder's entries (a rename into it) on the disk; file systems that
// cannot sync folders are left as they are.
void SyncFolder(const std::string& folder);

// The folder a path lies in; a bare name lies in the current folder (".").
std::string FolderOf(const std::string& path);

// Why a new file at path could not be made, from the errno of the attempt:
// "Folder F does not exist", or "Cannot create file PATH: " + the reason.
std::string CreateFailureText(const std::string& path, int error);

// True when the folder a new file at path would go into exists; otherwise
// reports "Folder F does not exist" and returns false.
bool FolderExistsFor(const std::string& path);

// A new file for a target, written under a unique name beside it,
// TARGET.vornel-XXXXXX.part, created exclusively and never through a link.
// Commit flushes it to the disk, renames it over the target and syncs the
// folder, so the target holds either its old content or the complete new
// one. Without Commit the temporary file is removed; nothing else ever is.
class TempFile {
public:
    // Reports why and returns none when the target is not a regular file,
    // its folder does not exist or the file cannot be created there. A
    // target that is a link is replaced where the link leads.
    static std::unique_ptr<TempFile> Create(const std::string& target);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    FileStream& Out() { return *stream_; }
    const std::string& Path() const { return path_; }     // the temporary name
    const std::string& Target() const { return target_; } // as given

    // Syncs, closes and renames; reports failure (by default "Failed to
    // write to " + target) and removes the temporary file when any step fails.
    bool Commit(const std::string& failure = {});

private:
    TempFile(std::unique_ptr<FileStream> stream, std::string path, std::string target, std::string real);
    void Remove();

    std::unique_ptr<FileStream> stream_;
    std::string path_, target_, real_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool done_ = false;
};

// True when a TempFile for target can be made now; the one made to find out
// is removed at once. Otherwise reports why, as TempFile::Create does. For
// outputs written only after long work, checked before it starts.
bool CanCreate(const std::string& target);

// Writes bytes as the whole of the file at path through a TempFile: the old
// file stays as it was unless the new one is complete and on the disk.
// Reports why it failed ("Failed to write to " + path, ...).
bool WriteWholeFile(const std::string& path, const void* bytes, size_t n);

} // namespace vornel
