/*
 * A topic tree drives a separate HTML view, which the pane reaches through two callbacks. A picked
 * topic or a request from a form ends in CHtmlHelpView::Navigate, and the view reports the page
 * back through OnNavigateComplete. New history entries come only from that report, so links
 * followed inside the view are recorded too. Back and Forward move the position first and then
 * show the entry with a flag set, so that its report adds nothing.
 */
#include "app/frame/CDynamicHelpViewBar.h"

#include "app/AppIcons.h"

#include "framework/ControlId.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <vector>

namespace jov::setup::qor {

namespace {

constexpr int kRowRole = Qt::UserRole + 1;
constexpr int kPdoKey = 789;
constexpr int kRpdoKey = 786;
constexpr int kTpdoKey = 787;

}  // namespace

CHtmlHelpView::CHtmlHelpView(QWidget* parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("HelpView"));
    setWindowTitle(tr("Help"));
    setOpenLinks(true);
    connect(this, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
        if (pane_ != nullptr) {
            pane_->OnNavigateComplete(url.toLocalFile());
        }
    });
}

QString CHtmlHelpView::MissingPage(const QString& address)
{
    return tr("<html><body><h2>No help for this topic</h2><p>This version of the program has no help page for "
              "this topic (<code>%1</code>).</p><p>Choose another topic in the Help Browser, or see the help "
              "<a href=\"index.html\">contents</a>.</p></body></html>")
        .arg(QFileInfo(address).fileName().toHtmlEscaped());
}

void CHtmlHelpView::Navigate(const QString& address)
{
    if (QFileInfo::exists(address)) {
        // The same page again is shown again (and reported) all the same.
        if (source() == QUrl::fromLocalFile(address)) {
            reload();
            if (pane_ != nullptr) {
                pane_->OnNavigateComplete(address);
            }
            return;
        }
        setSource(QUrl::fromLocalFile(address));
        return;
    }
    // The message links to the contents page by a relative name, so the folder of the absent page
    // becomes the search path. Since setHtml sets no new source, the pane is told directly below.
    setSearchPaths({QFileInfo(address).absolutePath()});
    setHtml(MissingPage(address));
    if (pane_ != nullptr) {
        pane_->OnNavigateComplete(address);
    }
}

CDynamicHelpViewBar::CDynamicHelpViewBar(const QString& product, QString helpFolder,
                                         std::function<CHtmlHelpView*()> openView,
                                         std::function<CHtmlHelpView*()> findView, QWidget* parent)
    : QDockWidget(tr("Help Browser"), parent), topics_(BuildHelpTopics(product)), helpFolder_(std::move(helpFolder)),
      openView_(std::move(openView)), findView_(std::move(findView)), tree_(new QTreeWidget)
{
    auto* body = new QWidget;
    body->setWindowTitle(tr("Articles"));
    auto* toolbar = new QToolBar;
    toolbar->setIconSize(QSize(16, 16));
    back_ =
        toolbar->addAction(StandardIcon(QStyle::SP_ArrowBack), tr("Back to page"), this, &CDynamicHelpViewBar::Back);
    back_->setStatusTip(tr("Return to the page shown before this page."));
    toolbar->addSeparator();
    forward_ = toolbar->addAction(StandardIcon(QStyle::SP_ArrowForward), tr("Forward to page"), this,
                                  &CDynamicHelpViewBar::Forward);
    forward_->setStatusTip(tr("Return to the page shown after this page."));
    pause_ = toolbar->addAction(StandardIcon(QStyle::SP_MediaPause), tr("Pause Dynamic Help"));
    pause_->setCheckable(true);
    pause_->setStatusTip(tr("When pressed, prevents the help contents from following the user interface selection."));
    connect(pause_, &QAction::toggled, this, [this](bool paused) { follow_ = !paused; });
    back_->setData(int(IdBack));
    forward_->setData(int(IdForward));
    pause_->setData(int(IdPause));

    jov::mfcext::mvc::SetControlId(tree_, IdTree);
    tree_->setHeaderHidden(true);
    tree_->setObjectName(QStringLiteral("HelpTopics"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(1, 0, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(tree_, 1);
    setWidget(body);

    // Clicking the topic that is already current does not change the current item, so this
    // connection is what opens it again; the next one covers moves by keyboard or mouse to another
    // topic.
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        if (item == tree_->currentItem()) {
            OpenSelectedTopic();
        }
    });
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { OpenSelectedTopic(); });
    BuildTopics();
    UpdateButtons();
}

QAction* CDynamicHelpViewBar::Action(int id) const
{
    switch (id) {
        case IdBack: return back_;
        case IdForward: return forward_;
        case IdPause: return pause_;
        default: return nullptr;
    }
}

void CDynamicHelpViewBar::BuildTopics()
{
    // Clearing the tree can change the current item, which would open a page in the middle of the
    // rebuild.
    const QSignalBlocker quiet(tree_);
    tree_->clear();
    topicItems_.clear();
    const QIcon headingIcon = StandardIcon(QStyle::SP_DirIcon);
    const QIcon pageIcon = StandardIcon(QStyle::SP_FileDialogInfoView);
    std::vector<QTreeWidgetItem*> parents;
    for (std::size_t i = 0; i < topics_.size(); ++i) {
        const HelpTopic& topic = topics_[i];
        // A disabled topic gets no item and no entry in topicItems_, so ShowTopic does nothing for
        // its key.
        if (!topic.enabled) {
            continue;
        }
        // The stack holds the path to the last item added, cut to the new topic's level: for
        // levels 0, 1, 2, 1 the fourth topic pops two items and becomes a child of the first.
        while (int(parents.size()) > topic.level) {
            parents.pop_back();
        }
        auto* item = new QTreeWidgetItem(QStringList{topic.text});
        // The item remembers its index in topics_, not its place in the tree, because skipped
        // topics make the two differ; OpenSelectedTopic reads it back.
        item->setData(0, kRowRole, int(i));
        const bool heading = i + 1 < topics_.size() && topics_[i + 1].level > topic.level;
        item->setIcon(0, heading ? headingIcon : pageIcon);
        if (parents.empty()) {
            tree_->addTopLevelItem(item);
        } else {
            parents.back()->addChild(item);
        }
        if (topic.key != 0) {
            topicItems_.insert(topic.key, item);
        }
        parents.push_back(item);
    }
    if (tree_->topLevelItemCount() > 0) {
        tree_->topLevelItem(0)->setExpanded(true);
    }
}

QString CDynamicHelpViewBar::BuildHelpUrl(int pageId) const
{
    QString page = HelpPageOf(topics_, pageId);
    page.remove(QLatin1Char('"'));
    return helpFolder_ + QLatin1Char('/') + page;
}

void CDynamicHelpViewBar::ShowHelpFor(int topicKey, int pageId, bool force)
{
    // A form names its own topic and its group's page: the topic's own page, when it has one,
    // says more than the group's.
    const bool ownPage = topicItems_.contains(topicKey) && !HelpPageOf(topics_, topicKey).isEmpty();
    const int page = ownPage ? topicKey : pageId;
    // Pausing stops only requests that are not forced. The page must also belong to a topic now in
    // the tree, or the request is dropped.
    if ((!follow_ && !force) || !topicItems_.contains(page)) {
        return;
    }
    ShowTopic(topicKey, page, force);
}

void CDynamicHelpViewBar::ShowTopic(int topicKey, int pageId, bool force)
{
    QTreeWidgetItem* item = topicItems_.value(topicKey);
    if (item == nullptr) {
        return;
    }
    {
        // Without the blocker, setCurrentItem would run OpenSelectedTopic, which could open the
        // view for an unforced request and would load the topic's own page instead of pageId.
        const QSignalBlocker quiet(tree_);
        for (QTreeWidgetItem* up = item->parent(); up != nullptr; up = up->parent()) {
            up->setExpanded(true);
        }
        tree_->setCurrentItem(item);
        tree_->scrollToItem(item);
    }
    CHtmlHelpView* view = nullptr;
    // A forced request brings up the pane and asks openView_ for the view; an unforced one asks
    // findView_, and if that gives none, only the tree selection moves.
    if (force) {
        show();
        view = openView_ ? openView_() : nullptr;
    } else {
        view = findView_ ? findView_() : nullptr;
    }
    if (view != nullptr) {
        // The pane has to be set before navigating, because Navigate reports through it.
        view->SetPane(this);
        view->Navigate(BuildHelpUrl(pageId));
    }
}

void CDynamicHelpViewBar::OpenSelectedTopic()
{
    QTreeWidgetItem* item = tree_->currentItem();
    if (item == nullptr) {
        return;
    }
    const HelpTopic& topic = topics_[std::size_t(item->data(0, kRowRole).toInt())];
    // A topic with key 0 has no page to open, so selecting it leaves the view as it was.
    if (topic.key == 0) {
        return;
    }
    if (CHtmlHelpView* view = openView_ ? openView_() : nullptr) {
        view->SetPane(this);
        view->Navigate(BuildHelpUrl(topic.key));
    }
}

void CDynamicHelpViewBar::OnNavigateComplete(const QString& address)
{
    // The flag covers one report: the page came from Back or Forward, which already moved
    // position_, so the list stays as it is and later pages count again.
    if (fromHistory_) {
        fromHistory_ = false;
        UpdateButtons();
        return;
    }
    // A new page drops everything after the current one: with A, B, C and the position on B,
    // opening D leaves A, B, D with the position on D. Opening B again there leaves A, B, as a
    // page equal to the last is not added twice.
    if (position_ >= 0 && position_ < history_.size()) {
        history_ = history_.mid(0, position_ + 1);
    }
    if (history_.isEmpty() || PageNameOf(history_.last()) != PageNameOf(address)) {
        history_.append(address);
    }
    position_ = int(history_.size()) - 1;
    UpdateButtons();
}

void CDynamicHelpViewBar::Back()
{
    if (position_ > 0) {
        --position_;
        ShowHistoryEntry();
    }
}

void CDynamicHelpViewBar::Forward()
{
    if (position_ >= 0 && position_ + 1 < history_.size()) {
        ++position_;
        ShowHistoryEntry();
    }
}

void CDynamicHelpViewBar::ShowHistoryEntry()
{
    // Set before any navigation, since the report can come while Navigate is still running.
    fromHistory_ = true;
    const QString address = history_[position_];
    const QString page = PageNameOf(address).toLower();
    // A page that belongs to a topic goes through ShowTopic, so the tree selection follows the
    // history; other pages, such as ones reached by a link, are loaded by address.
    for (const HelpTopic& topic : topics_) {
        if (topic.key != 0 && topic.page.toLower() == page) {
            ShowTopic(topic.key, topic.key, true);
            UpdateButtons();
            return;
        }
    }
    if (CHtmlHelpView* view = openView_ ? openView_() : nullptr) {
        view->SetPane(this);
        view->Navigate(address);
    }
    UpdateButtons();
}

void CDynamicHelpViewBar::UpdateButtons()
{
    back_->setEnabled(history_.size() >= 2 && position_ > 0);
    forward_->setEnabled(history_.size() >= 2 && position_ + 1 < history_.size());
}

void CDynamicHelpViewBar::SetEtherCat(bool etherCat)
{
    bool changed = false;
    for (HelpTopic& topic : topics_) {
        // With EtherCAT, topic 789 is enabled and 786 and 787 are disabled; without it, the
        // reverse. Other topics keep their state.
        const bool enabled = topic.key == kPdoKey                             ? etherCat
                             : topic.key == kRpdoKey || topic.key == kTpdoKey ? !etherCat
                                                                              : topic.enabled;
        changed = changed || enabled != topic.enabled;
        topic.enabled = enabled;
    }
    // A rebuild loses the selection and the expanded branches, so it is done only when some topic
    // really changed.
    if (changed) {
        BuildTopics();
    }
}

}  // namespace jov::setup::qor
