#pragma once

namespace jov::motion::drive::transfer {

// The protocol index from which a drive keeps a user storage record (object 147) beside its
// configuration objects: what forms chose beyond the drive's own values lives there.
inline constexpr int kFirstUserRecordVersion = 15;

}  // namespace jov::motion::drive::transfer
