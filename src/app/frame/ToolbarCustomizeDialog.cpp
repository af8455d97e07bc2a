#include "app/frame/ToolbarCustomizeDialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace jov::setup::qor {

namespace {

constexpr int kCommandRole = Qt::UserRole + 1;

QString PlainText(const QAction& action)
{
    QString text = action.text();
    text.remove(QLatin1Char('&'));
    return text;
}

}  // namespace

ToolbarCustomizeDialog::ToolbarCustomizeDialog(QList<Bar> bars, QList<QAction*> commands, QWidget* parent)
    : QDialog(parent), bars_(std::move(bars)), commands_(std::move(commands)), pages_(new QTabWidget)
{
    setWindowTitle(tr("Customize"));
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(tr("Check the commands the toolbar shows:"));
    layout->addWidget(prompt);
    for (int bar = 0; bar < bars_.size(); ++bar) {
        auto* list = new QListWidget;
        list->setObjectName(QStringLiteral("Commands%1").arg(bar));
        for (QAction* action : commands_) {
            auto* item = new QListWidgetItem(action->icon(), PlainText(*action), list);
            item->setData(kCommandRole, action->data());
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        }
        lists_.append(list);
        pages_->addTab(list, bars_[bar].title);
        Check(bar, bars_[bar].shown);
    }
    prompt->setBuddy(pages_);
    // Every toolbar's tab in full, and room for a dozen commands.
    pages_->setUsesScrollButtons(false);
    pages_->setMinimumHeight(fontMetrics().height() * 20);
    layout->addWidget(pages_, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton* reset = buttons->addButton(tr("&Reset"), QDialogButtonBox::ResetRole);
    reset->setToolTip(tr("Back to the toolbar's default buttons"));
    connect(reset, &QPushButton::clicked, this, &ToolbarCustomizeDialog::ResetCurrent);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QListWidget& ToolbarCustomizeDialog::List(int bar) const
{
    return *lists_.at(bar);
}

void ToolbarCustomizeDialog::Check(int bar, const QList<int>& commands)
{
    QListWidget& list = List(bar);
    for (int row = 0; row < list.count(); ++row) {
        QListWidgetItem* item = list.item(row);
        item->setCheckState(commands.contains(item->data(kCommandRole).toInt()) ? Qt::Checked : Qt::Unchecked);
    }
}

void ToolbarCustomizeDialog::ResetCurrent()
{
    const int bar = pages_->currentIndex();
    if (bar >= 0 && bar < bars_.size()) {
        Check(bar, bars_[bar].defaults);
    }
}

QList<int> ToolbarCustomizeDialog::Chosen(int bar) const
{
    QList<int> chosen;
    const QListWidget& list = List(bar);
    for (int row = 0; row < list.count(); ++row) {
        if (list.item(row)->checkState() == Qt::Checked) {
            chosen.append(list.item(row)->data(kCommandRole).toInt());
        }
    }
    return chosen;
}

}  // namespace jov::setup::qor
