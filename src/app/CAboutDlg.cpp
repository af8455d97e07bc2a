/*
 * Builds the about box once, in the constructor: the texts come from the application's
 * configuration and the compiled-in version constants, go into labels, and the labels into a grid.
 * Nothing is refreshed afterwards, so a later change of the configuration does not show in an open
 * box.
 */
#include "app/CAboutDlg.h"

#include "app/ProgramVersion.h"
#include "framework/AppConfig.h"
#include "framework/ControlId.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace jov::setup::qor {

using jov::mfcext::mvc::SetControlId;

QString CAboutDlg::VersionText(const QString& version, const QString& releaseKind)
{
    // The last dot parts off the build: in "1.2024.2.1062" it is at index 8, which leaves
    // "1.2024.2" and "1062". A version without a dot stays whole and its build is empty.
    const int dot = version.lastIndexOf(QLatin1Char('.'));
    QString text = dot < 0 ? version : version.left(dot);
    const QString build = dot < 0 ? QString() : version.mid(dot + 1);
    // A kind of one space counts as none, like an empty one. The comparisons are exact, so "alpha"
    // would be appended but get no build number.
    if (!releaseKind.isEmpty() && releaseKind != QStringLiteral(" ")) {
        text += QLatin1Char(' ') + releaseKind;
        if (releaseKind == QStringLiteral("Alpha") || releaseKind == QStringLiteral("Internal")) {
            text += QStringLiteral(" (Build: ") + build + QLatin1Char(')');
        }
    }
    return text;
}

CAboutDlg::CAboutDlg(const jov::mfcext::mvc::AppConfig& config, const QIcon& icon, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(config.Product());

    auto* iconLabel = new QLabel;
    SetControlId(iconLabel, IdIcon);
    iconLabel->setPixmap(icon.pixmap(64, 64));

    auto* product = new QLabel(config.Product());
    QFont big = product->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    product->setFont(big);

    auto* versionLabel = new QLabel(tr("Version:"));
    SetControlId(versionLabel, IdVersionLabel);
    auto* version = new QLabel(VersionText(QString::fromLatin1(kProgramVersion), QString::fromLatin1(kReleaseKind)));
    SetControlId(version, IdVersion);
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* buildDate = new QLabel(tr("Build Date: %1").arg(config.BuildDate()));
    SetControlId(buildDate, IdBuildDate);
    auto* copyright = new QLabel(tr("Copyright \u00A9"));
    auto* company = new QLabel(config.Company());
    SetControlId(company, IdCompany);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    SetControlId(buttons->button(QDialogButtonBox::Ok), 1);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    // The stretch at the end takes the spare width, which keeps the value right beside its label.
    const auto row = [](QWidget* label, QWidget* value) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(label);
        line->addWidget(value);
        line->addStretch(1);
        return line;
    };
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(product);
    texts->addLayout(row(versionLabel, version));
    texts->addWidget(buildDate);
    texts->addLayout(row(copyright, company));
    // Installed on the dialog, the grid makes the dialog the parent of the widgets created above
    // without one, which then deletes them.
    auto* grid = new QGridLayout(this);
    grid->addWidget(iconLabel, 0, 0, Qt::AlignTop);
    grid->addLayout(texts, 0, 1);
    grid->addWidget(buttons, 1, 0, 1, 2);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    grid->setContentsMargins(16, 16, 16, 12);
    // The dialog keeps to its size hint, so the user cannot resize it and longer texts widen it.
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace jov::setup::qor
