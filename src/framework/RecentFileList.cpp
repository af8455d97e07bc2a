/*
 * Keeps recently used paths, newest first and at most capacity_ of them, and stores them in the
 * settings as File1, File2 and so on.
 */
#include "framework/RecentFileList.h"

#include <QSettings>

namespace jov::mfcext::mvc {

namespace {
constexpr const char* kGroup = "Recent File List";
}

void RecentFileList::Load(QSettings& profile)
{
    entries_.clear();
    profile.beginGroup(kGroup);
    for (int i = 1; i <= capacity_; ++i) {
        const QString path = profile.value(QStringLiteral("File%1").arg(i)).toString();
        // Gaps and repeats are skipped, so the next Save numbers the entries without holes.
        if (!path.isEmpty() && !entries_.contains(path)) {
            entries_.append(path);
        }
    }
    profile.endGroup();
}

void RecentFileList::Save(QSettings& profile) const
{
    profile.beginGroup(kGroup);
    // Clears the whole group first, or entries of a longer earlier list would remain.
    profile.remove(QString());
    for (int i = 0; i < entries_.size(); ++i) {
        profile.setValue(QStringLiteral("File%1").arg(i + 1), entries_[i]);
    }
    profile.endGroup();
}

void RecentFileList::Add(const QString& path)
{
    // Adding C to A, B, C gives C, A, B.
    entries_.removeAll(path);
    entries_.prepend(path);
    while (entries_.size() > capacity_) {
        entries_.removeLast();
    }
}

void RecentFileList::Remove(int index)
{
    if (index >= 0 && index < entries_.size()) {
        entries_.removeAt(index);
    }
}

}  // namespace jov::mfcext::mvc
