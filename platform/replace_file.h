// Replacing a user's file so that it is never missing, partial or given away: the one routine
// every file the programs write for a user goes through (configurations, restored backups,
// graduation files, measurement files).
//
// The new content goes to a file without a name in the file's own folder (where the file system
// has none, to a hidden temporary file), is flushed to disk, gets the older file's owner, group,
// mode and ACL (a new file: what the folder gives any new file), and only then takes a temporary
// name and at once the file's name with one rename; then the folder is flushed. A process ended
// before that leaves nothing behind. A symbolic link
// stays a link: the file it leads to is replaced. A file with several hard links keeps them: it is
// written in place, once its backup is complete on disk; unless its other names are only backups
// of its own (left by a save that was ended between its backup and its rename), which keep the
// older bytes when the file is replaced by a rename. So is a file mounted there (bind-mounted into
// a container), which a rename cannot replace. Any failure before the rename removes the
// temporary file and leaves the older file byte for byte as it was.
#pragma once

#include <functional>
#include <string>

namespace platform {

// The file a chain of symbolic links at path leads to (a relative link is taken from the folder
// of the link); path itself when it is no link. The file there need not exist. False with errno
// set (ELOOP after 40 links, or why a link could not be read).
bool FollowLinks(const std::string& path, std::string& target);

struct sReplaceRequest {
  std::string Path;   // the name the user gave
  std::string Bytes;  // the new content
  // The names a backup of the older file may take, numbered from 1 up; the first under which no
  // file exists is taken (and never a file that appears there meanwhile). Empty: no backup.
  // The backup holds the older file's bytes with its owner, group and mode.
  std::function<std::string(long long number)> BackupName;
  // When there is no file yet: a file whose owner, group and mode the new one takes (as far as this
  // user may give them). Empty: what the folder gives any new file (0666 less the umask).
  std::string ModelForNewFile;
};

// Where a failure happened: the file's folder (its temporary file or backup could not be made
// there) or the file itself.
enum class eReplaceStep { None, Folder, File, Backup };

struct sReplaceResult {
  bool Ok = false;       // replaced, and the change is on disk
  bool Changed = false;  // the file holds the new content (also when only the final folder flush failed)
  bool Created = false;  // there was no file before
  bool InPlace = false;  // written into the file itself (hard links, a file mounted there, or an owner
                         // this user cannot give)
  bool NotAFile = false; // the name stands for a folder, a device, a pipe or a socket
  std::string Target;    // the file written: Path, or the file its links lead to
  std::string Backup;    // the backup made, "" for none
  int Error = 0;         // errno of the failure, 0 when Ok
  eReplaceStep FailedStep = eReplaceStep::None;
  std::string FailedPath;  // the file or folder the failure concerns
};

// Replaces the file at request.Path with request.Bytes as described above.
sReplaceResult ReplaceFile(const sReplaceRequest& request);

// The description of a failed replace that names its real cause: "Disk full while accessing
// /srv/config.cfg.", "/srv/config.cfg is on a read-only file system.", "The folder /srv may not
// be written to (...).", "/tmp is a folder, not a file.", "/dev/full is no file (a device, a pipe
// or a socket).". An unchanged file is not mentioned: the
// caller says that nothing was changed.
std::string ReplaceFailureDescription(const sReplaceResult& result, const std::string& path);

}  // namespace platform
