#pragma once

// One tick of the Sequencing view's timer, as it comes while the view is open: the engine's state
// is read from the drive on a worker, and the view follows it once the read has landed.

#include "gui/motion/SeqConfigView.h"

#include "WaitUntil.h"

#include <QApplication>

namespace jov::setup::qor::guitest {

inline bool TickAndLand(indexing::CSeqConfigView& view)
{
    const unsigned before = view.EnginePolls();
    view.Tick();
    return qortest::WaitUntil([&] {
        QApplication::processEvents();
        return view.EnginePolls() != before;
    });
}

}  // namespace jov::setup::qor::guitest
