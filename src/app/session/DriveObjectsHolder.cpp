/*
 * Keeps one list of session and holder pairs for the whole program and uses it to warn holders
 * before a session's drive objects go. Add ignores a pair it already has, so TellRelease calls a
 * holder once per registration, after its pairs have left the list. Remove matches by holder
 * alone, Forget by session alone.
 */
#include "app/session/DriveObjectsHolder.h"

#include <algorithm>

namespace jov::mfcext::mvc {

std::vector<std::pair<DriveSession*, IDriveObjectsHolder*>>& DriveObjectsHolders::Entries()
{
    static std::vector<std::pair<DriveSession*, IDriveObjectsHolder*>> entries;
    return entries;
}

void DriveObjectsHolders::Add(DriveSession& session, IDriveObjectsHolder& holder)
{
    auto& entries = Entries();
    const std::pair<DriveSession*, IDriveObjectsHolder*> entry{&session, &holder};
    if (std::find(entries.begin(), entries.end(), entry) == entries.end())
        entries.push_back(entry);
}

void DriveObjectsHolders::Remove(IDriveObjectsHolder& holder)
{
    std::erase_if(Entries(), [&holder](const auto& entry) { return entry.second == &holder; });
}

void DriveObjectsHolders::TellRelease(DriveSession& session)
{
    // Taken out first: a holder told may register again, or remove others.
    std::vector<IDriveObjectsHolder*> told;
    // Other sessions' pairs stay, and push_back keeps the order of registration for the calls
    // below.
    std::erase_if(Entries(), [&](const auto& entry) {
        if (entry.first != &session)
            return false;
        told.push_back(entry.second);
        return true;
    });
    for (IDriveObjectsHolder* holder : told)
        holder->LetGoOfDriveObjects(session);
}

void DriveObjectsHolders::Forget(DriveSession& session)
{
    std::erase_if(Entries(), [&session](const auto& entry) { return entry.first == &session; });
}

}  // namespace jov::mfcext::mvc
