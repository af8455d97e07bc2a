#pragma once

#include "config/cache/CacheEditor.h"
#include "config/cache/IDriveReporter.h"

#include <string>

namespace jov::motion::drive::transfer {

// Tells the drive's reporter (through its cache editor) that a transfer caught an exception:
// titled with the transfer's class, the text followed by the exception's message ("Unknown
// exception" when it has none).
inline void ReportCaught(const config::CacheEditor* editor, const char* title, const std::string& text,
                         const char* what)
{
    IDriveReporter* reporter = editor != nullptr ? editor->GetReporter() : nullptr;
    if (reporter != nullptr)
        reporter->Report(title, text + (what != nullptr && *what != '\0' ? what : "Unknown exception"),
                         IDriveReporter::kTrace);
}

}  // namespace jov::motion::drive::transfer
