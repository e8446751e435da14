#pragma once

#include <string>

#include "platform/os/FileSystem.h"

// Writes Data to a temporary file beside Target and renames it over Target,
// so that readers see either the old file or the new one, never a part; the
// data and the rename are made durable (fsync) before it returns. Returns
// false on any failure, with the temporary file removed and Target
// untouched. Old is the replaced file's status (nullptr for a new file): the
// new file keeps its mode and, where the user may give files away, its
// owner; a new file gets 0666 less the process's umask. Afterwards the
// temporary files that killed writers left beside Target are removed.
//
// Temporary files are named ".<name>.tmp-<pid>-XXXXXX" beside the file they
// replace, so that one left by a killed writer can be told from anything
// else in the folder. A writer holds an exclusive lock on its temporary file
// until the file is renamed or removed.
bool ReplaceFileAtomically(const std::string& Target, const std::string& Data,
                           const TFileInfo* Old);

// Removes, from Folder (ending in "/"), the temporary files of Target that
// lost their writer: files of this user that nobody holds a lock on, whatever
// process namespace or host the writer ran in. A file younger than 10 s is
// left alone even then (its writer may not have taken the lock yet); where
// the file system cannot lock, age alone decides, after an hour, far longer
// than any write.
void RemoveStaleTemps(const std::string& Folder, const std::string& Target);
