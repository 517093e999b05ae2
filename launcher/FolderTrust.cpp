// Judging a folder's owner and access list before anything in it is run.
#include "launcher/FolderTrust.h"

#include "platform/FolderSecurity.h"

namespace {

// A trusted writer is the user or one of three well-known trustees; an empty trustee never is,
// whatever the constants hold.
bool IsTrustedWriter(const std::string& trustee, const std::string& userSid) {
    return !trustee.empty() &&
           (trustee == userSid || trustee == platform::kLocalSystemSid ||
            trustee == platform::kAdministratorsSid || trustee == platform::kCreatorOwnerSid);
}

}  // namespace

bool IsPrivateToUser(const platform::FolderOwnership& ownership, const std::string& userSid) {
    // Any of these refuses at once: no user to compare with, an owner other than the user, or no
    // access list at all.
    if (userSid.empty() || ownership.owner != userSid || !ownership.hasAccessList) return false;
    // Only allowing entries that carry a writing right are weighed. Deny entries and read-only
    // grants are skipped, so the order of entries does not change the answer.
    for (const platform::AccessEntry& entry : ownership.entries)
        if (entry.allows && (entry.rights & platform::kRightsThatWrite) != 0 &&
            !IsTrustedWriter(entry.trustee, userSid))
            return false;
    return true;
}

FolderJudgement JudgeFolder(const std::string& path) {
    platform::FolderOwnership ownership;
    switch (platform::ReadFolderOwnership(path, ownership)) {
        case platform::OwnershipRead::read:
            return IsPrivateToUser(ownership, platform::CurrentUserSid())
                       ? FolderJudgement::trusted
                       : FolderJudgement::untrusted;
        case platform::OwnershipRead::notKept:
            return FolderJudgement::cannotJudge;
        case platform::OwnershipRead::failed:
            // Ownership that could not be read falls through to untrusted, the same as a folder
            // found open to others.
            break;
    }
    return FolderJudgement::untrusted;
}

bool MayTrustFolder(const std::string& path) {
    // cannotJudge is refused here as well, so only a positive judgement lets a folder be used.
    return JudgeFolder(path) == FolderJudgement::trusted;
}
