// Whether a folder that is already there may be trusted with a program to run: it must belong to
// the user, and nobody else but the system and the administrators may change what it holds.
#pragma once

#include <string>

#include "platform/FolderOwnership.h"

// The judgement over what the system reported: owned by userSid, with an access list, and no
// entry that allows a writing right to anyone but the user, SYSTEM, the Administrators group or
// the creator-owner placeholder of inherited entries (entries that deny are not needed for that).
bool IsPrivateToUser(const platform::FolderOwnership& ownership, const std::string& userSid);

// Reads the folder's ownership and judges it. A folder whose volume keeps no owners or access
// lists (FAT, and every folder under Wine) cannot be judged: it is trusted as a folder the user
// made there, since anyone may change anything on such a volume, the extraction folder included.
// A link, a file, or a folder that cannot be read is never trusted.
bool MayTrustFolder(const std::string& path);
