#pragma once

// A simulated drive with a motion-script area, served on UDP and connected through a drive
// session, with the process's motion-program sources registered.

#include "framework/views/CJOVFormView.h"
#include "gui/FormDriveFixture.h"
#include "gui/motion/MotionProgramSource.h"
#include "programs/MotionCache.h"
#include "storage/StorageAreaRegistry.h"

#include <QVBoxLayout>

namespace jov::setup::qor::guitest {

class MotionDriveFixture : public DriveFixture {
protected:
    static constexpr std::uint32_t kScriptAreaBytes = 4096;

    void SetUp() override
    {
        transfer::TransferSet::SetEnvironment(&transferHost, &transferFactory);
        settings.protocolIndex = 42;
        settings.memory.file = memory.Path();
        served = std::make_unique<host::testing::ServedDrive>(host::testing::Line::Udp, settings);
        served->Catalogue().Dictionary().WithEditor([](motion::drive::config::CacheEditor& editor) {
            return editor.setValue<std::uint32_t>(35, 19, kScriptAreaBytes);  // the motion-script area's size
        });
        ConnectSession();
        qor::drive::CreateMotionProgramSourceRegistry();
    }
    void TearDown() override
    {
        // As the program does: a form is closed, then deleted.
        if (frame != nullptr)
            for (auto* view : frame->findChildren<mfcext::mvc::CJOVFormView*>())
                view->close();
        delete frame;
        frame = nullptr;
        qor::drive::DestroyMotionProgramSourceRegistry();
        motion::drive::programs::MotionCache::ReleaseAll();
        jov::persist::storagearea::StorageAreaRegistry::Remove(nullptr);
        Close();
    }
    // A new connection to the drive, with the motion programs' registries made afresh: what the
    // drive holds, read again.
    void ConnectAfresh()
    {
        qor::drive::DestroyMotionProgramSourceRegistry();
        motion::drive::programs::MotionCache::ReleaseAll();
        jov::persist::storagearea::StorageAreaRegistry::Remove(nullptr);
        Reconnect();
        qor::drive::CreateMotionProgramSourceRegistry();
    }
    host::DriveController* Drive() { return session->GetDriveController(); }
    motion::drive::programs::MotionCache& Cache() { return motion::drive::programs::MotionCache::ForDrive(Drive()); }
    // Opens a form of the session in a window of its own, as the program does.
    template <class View>
    View* Open()
    {
        frame = new QWidget;
        auto* view = new View(formSession.get());
        (new QVBoxLayout(frame))->addWidget(view);
        view->OnInitialUpdate();
        qortest::ShowActive(*frame);
        return view;
    }
    // The drive goes on taking its motion programs (the motion-script area) but refuses every block
    // of its storage files, where the programs' names and the host's display data live: a drive
    // whose file area is full or failing.
    void RefuseStorageFiles()
    {
        served->Catalogue().Files().SetKeeper([](int, const std::vector<std::uint8_t>&) { return false; });
    }
    // Waits for the writes queued so far: a read queued behind them that waits for its answer.
    void DrainWrites(int group) { formSession->GetTransferSet()->ExchangeTransfer(group, true); }
    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const auto& box : app.boxes)
            texts << box.text;
        return texts;
    }

    QWidget* frame = nullptr;
};

}  // namespace jov::setup::qor::guitest
