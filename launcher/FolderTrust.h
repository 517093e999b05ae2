// Whether a folder that is already there may be trusted with a program to run: it must belong to
// the user, and nobody else but the system and the administrators may change what it holds.
#pragma once

#include <string>

#include "platform/FolderOwnership.h"

// The judgement over what the system reported: owned by userSid, with an access list, and no
// entry that allows a writing right to anyone but the user, SYSTEM, the Administrators group or
// the creator-owner placeholder of inherited entries (entries that deny are not needed for that).
bool IsPrivateToUser(const platform::FolderOwnership& ownership, const std::string& userSid);

enum class FolderJudgement {
    trusted,      // the user's, and nobody else may change it
    untrusted,    // another's, writable by others, a link, a file, or unreadable
    cannotJudge,  // its volume keeps no owners or access lists (FAT, a network share)
};

// Reads the folder's ownership and judges it.
FolderJudgement JudgeFolder(const std::string& path);
// Whether JudgeFolder finds it trusted. A folder on a volume without access lists is not: anyone
// may plant anything there and it would persist from one start to the next.
bool MayTrustFolder(const std::string& path);
