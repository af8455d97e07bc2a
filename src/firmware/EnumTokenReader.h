#pragma once

#include "firmware/IffEnumerations.h"

#include <cstdint>
#include <istream>
#include <ostream>

namespace jov::motion::host::FWDownload {

// Reads one keyword of `keywords` from the stream: white space is skipped, then letters, digits,
// "_" and "/" are taken up to white space, ";" or "," (which is taken too) or the end of the
// stream, and compared in upper case. Found: `value` is set and the stream's state is cleared,
// so that reaching the end is no failure. Otherwise the stream is failed and the reason, where
// there is one, is written to `diagnostics`. A stream with nothing left fails without a reason.
void ReadEnumToken(std::istream& stream, std::int32_t& value, KeywordTable keywords, std::ostream& diagnostics);

}  // namespace jov::motion::host::FWDownload
