#pragma once

#include "framework/FormTemplateIds.h"
#include "app/frame/HelpTopics.h"

#include <QDockWidget>
#include <QMap>
#include <QStringList>
#include <QTextBrowser>

#include <functional>
#include <vector>

class QAction;
class QTreeWidget;
class QTreeWidgetItem;

namespace jov::setup::qor {

class CDynamicHelpViewBar;

// The help view (template 672, document "Help"): shows the help pages and tells its pane after
// every page it shows. A page that the help folder lacks shows a "no help for this topic" page.
class CHtmlHelpView : public QTextBrowser {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::Help;

    explicit CHtmlHelpView(QWidget* parent = nullptr);
    void SetPane(CDynamicHelpViewBar* pane) { pane_ = pane; }
    void Navigate(const QString& address);
    // The page shown for an address whose file does not exist.
    static QString MissingPage(const QString& address);

private:
    CDynamicHelpViewBar* pane_ = nullptr;
};

// The "Help Browser" pane: the topic tree, Back, Forward and "Pause Dynamic Help", and the history
// of the pages shown. It follows the help topic of the window that becomes active unless paused.
class CDynamicHelpViewBar : public QDockWidget {
    Q_OBJECT
public:
    enum Id : int { IdTree = 3379, IdBack = 33011, IdForward = 33012, IdPause = 33013 };

    // `helpFolder`: the folder of the pages; `openView` opens or activates the help view,
    // `findView` answers the open one (or null).
    CDynamicHelpViewBar(const QString& product, QString helpFolder, std::function<CHtmlHelpView*()> openView,
                        std::function<CHtmlHelpView*()> findView, QWidget* parent = nullptr);

    void ShowHelpFor(int topicKey, int pageId, bool force);
    void ShowTopic(int topicKey, int pageId, bool force);
    // Shows RPDO and TPDO for a CANopen drive, PDOs for an EtherCAT one.
    void SetEtherCat(bool etherCat);
    void OnNavigateComplete(const QString& address);
    QString BuildHelpUrl(int pageId) const;

    void Back();
    void Forward();
    bool Following() const { return follow_; }
    const QStringList& History() const { return history_; }
    int HistoryPosition() const { return position_; }
    QAction* Action(int id) const;
    QTreeWidget& Tree() const { return *tree_; }
    QTreeWidgetItem* TopicItem(int key) const { return topicItems_.value(key); }

private:
    void BuildTopics();
    void OpenSelectedTopic();
    void ShowHistoryEntry();
    void UpdateButtons();

    std::vector<HelpTopic> topics_;
    QString helpFolder_;
    std::function<CHtmlHelpView*()> openView_;
    std::function<CHtmlHelpView*()> findView_;
    QTreeWidget* tree_;
    QAction* back_;
    QAction* forward_;
    QAction* pause_;
    QMap<int, QTreeWidgetItem*> topicItems_;
    bool follow_ = true;
    QStringList history_;
    int position_ = -1;
    bool fromHistory_ = false;
};

}  // namespace jov::setup::qor
