/*
 * Copies a fixed choice list into a data editor's entries, keeping its order and decoding each
 * text from UTF-8.
 */
#include "gui/driveconfig/tables/ChoiceTables.h"

namespace jov::setup::qor::tables {

mfcext::mvc::JOVDataEditor::EnumEntries Entries(std::span<const Choice> list)
{
    mfcext::mvc::JOVDataEditor::EnumEntries entries;
    entries.reserve(list.size());
    for (const Choice& choice : list)
        entries.push_back({choice.value, QString::fromUtf8(choice.text), false});
    return entries;
}

}  // namespace jov::setup::qor::tables
