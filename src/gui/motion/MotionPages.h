#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace jov::setup::qor {
class FormSession;
}

namespace jov::setup::qor::indexing {

class CDynOpExecPane;
class CExecutionStatusPane;
class CIndexExecPane;
class CJogExecPane;
class CPVTExecPane;
class MotionCommanders;

// A page of the motion panel: its execution pane above the status pane. A page is made for one
// session (the panel makes its pages again for another) and owns both panes.
class QORPropertyPage : public QWidget {
    Q_OBJECT
public:
    // The page's session (null: none): the status pane reads it, and a page whose pane is enabled
    // by the page enables it when the session may edit.
    virtual void SetSession(FormSession* session) = 0;
    // The user's position and velocity units; a page without units ignores them.
    virtual void SetUnits(const QString& /*position*/, const QString& /*velocity*/) {}
    // The page reads the drive again.
    virtual void Refresh() = 0;
    // The page is shown (its pane activated, the status pane monitoring) or left (what its pane
    // runs halts, the status pane stops).
    void SetActive(bool on);
    // The commanders the pane moves the motor with (not owned; null: none).
    virtual void SetCommanders(MotionCommanders* commanders) = 0;

    CExecutionStatusPane* StatusPane() const { return status_; }
    // A session exists and may edit the drive (read and write access).
    static bool Editable(const FormSession* session);

Q_SIGNALS:
    // The status pane saw the engine-ready indication or the bridge change.
    void RefreshRequested();

protected:
    // Puts the execution pane above a new status pane.
    QORPropertyPage(QWidget* pane, std::function<bool()> engineReady);
    // The session for the status pane.
    void GiveStatusSession(FormSession* session);
    virtual void Activate(bool on) = 0;

private:
    CExecutionStatusPane* status_;
};

// "Index": runs one of the indexes the drive stores.
class MotionIndexPage : public QORPropertyPage {
    Q_OBJECT
public:
    MotionIndexPage(FormSession* session, std::function<bool()> engineReady);
    void SetSession(FormSession* session) override;
    void SetUnits(const QString& position, const QString& velocity) override;
    void Refresh() override;
    void SetCommanders(MotionCommanders* commanders) override;
    CIndexExecPane* Pane() const { return pane_; }

protected:
    void Activate(bool on) override;

private:
    MotionIndexPage(CIndexExecPane* pane, std::function<bool()> engineReady);
    CIndexExecPane* pane_;
};

// "Dynamic": runs a move defined on the page. The page leaves the pane's enabling to the pane.
class MotionDynamicPage : public QORPropertyPage {
    Q_OBJECT
public:
    MotionDynamicPage(FormSession* session, std::function<bool()> engineReady);
    void SetSession(FormSession* session) override;
    void SetUnits(const QString& position, const QString& velocity) override;
    void Refresh() override;
    void SetCommanders(MotionCommanders* commanders) override;
    CDynOpExecPane* Pane() const { return pane_; }

protected:
    void Activate(bool on) override;

private:
    MotionDynamicPage(CDynOpExecPane* pane, std::function<bool()> engineReady);
    CDynOpExecPane* pane_;
};

// "Jog": jogs the motor while a button is held.
class MotionJogPage : public QORPropertyPage {
    Q_OBJECT
public:
    MotionJogPage(FormSession* session, std::function<bool()> engineReady);
    void SetSession(FormSession* session) override;
    void SetUnits(const QString& position, const QString& velocity) override;
    void Refresh() override;
    void SetCommanders(MotionCommanders* commanders) override;
    CJogExecPane* Pane() const { return pane_; }

protected:
    void Activate(bool on) override;

private:
    MotionJogPage(CJogExecPane* pane, std::function<bool()> engineReady);
    CJogExecPane* pane_;
};

// "PVT": streams a PVT file's points to the drive. It takes no units (the file names its own).
class MotionPVTPage : public QORPropertyPage {
    Q_OBJECT
public:
    explicit MotionPVTPage(std::function<bool()> engineReady);
    void SetSession(FormSession* session) override;
    void Refresh() override;
    void SetCommanders(MotionCommanders* commanders) override;
    CPVTExecPane* Pane() const { return pane_; }

protected:
    void Activate(bool on) override;

private:
    MotionPVTPage(CPVTExecPane* pane, std::function<bool()> engineReady);
    CPVTExecPane* pane_;
};

}  // namespace jov::setup::qor::indexing
