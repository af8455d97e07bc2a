#pragma once

#include <QString>

#include <functional>
#include <string>

class QObject;
class QWidget;

namespace jov::mfcext::mvc {

// Runs a long drive operation (an upload, a store, a firmware download) on a thread of its own
// while a window on the user-interface thread says that it is going on. The window is shown
// application-modal, so the rest of the program takes no input, cannot be closed meanwhile and
// cannot close the window, while the event loop keeps running, so that every window paints. The
// work must touch no widget and nothing the user-interface thread uses meanwhile (a drive's value
// cache is the work's until it ends: the caller stops the drive's monitors first). Progress the
// work reports reaches the window as queued calls; an exception of the work is thrown again on
// the user-interface thread. User-interface thread only.
class BackgroundWork {
public:
    // What the work reports: a percentage from 0 to 100 (negative: unknown) and a text (empty:
    // unchanged). Safe to call from the work's thread.
    using Progress = std::function<void(int percent, const std::string& text)>;
    // Shows a report on the user-interface thread.
    using ProgressView = std::function<void(int percent, const QString& text)>;

    // Runs `work` behind `window` (null: none, the program still paints) and returns its result.
    static bool Run(QWidget* window, const std::function<bool()>& work);
    static bool Run(QWidget* window, const std::function<bool(const Progress&)>& work, const ProgressView& view);

    // Whether a work runs now; commands that reach the drive wait for it to end.
    static bool IsRunning();
    // Calls `call` on the user-interface thread from the event loop once no work runs (at once
    // when none does); never once `context` is gone.
    static void WhenIdle(QObject* context, std::function<void()> call);
};

}  // namespace jov::mfcext::mvc
