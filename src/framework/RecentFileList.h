#pragma once

#include <QStringList>

class QSettings;

namespace jov::mfcext::mvc {

// The most recently used project files, newest first, kept in the user's profile (group
// "Recent File List", values "File1" to "FileN").
class RecentFileList {
public:
    explicit RecentFileList(int capacity = 9) : capacity_(capacity) {}

    void Load(QSettings& profile);
    void Save(QSettings& profile) const;
    // Puts the path first, removing an older entry of the same path.
    void Add(const QString& path);
    void Remove(int index);
    const QStringList& Entries() const { return entries_; }
    int Capacity() const { return capacity_; }

private:
    int capacity_;
    QStringList entries_;
};

}  // namespace jov::mfcext::mvc
