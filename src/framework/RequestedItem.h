#pragma once

namespace jov::mfcext::mvc {

// The item a command asked a form to show (the index of "Index 3" in the System Browser), kept for
// the process: the command stores it, then opens the form, which reads it each time it is opened.
// User-interface thread only.
void SetRequestedIndex(int index);
int RequestedIndex();
void SetRequestedSequence(int sequence);
int RequestedSequence();

}  // namespace jov::mfcext::mvc
