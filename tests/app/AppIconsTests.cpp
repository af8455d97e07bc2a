#include "app/AppIcons.h"
#include "app/OnDemandPixmapIcons.h"
#include "framework/QtTestEnvironment.h"

#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using jov::setup::qor::DeferredIcon;
using jov::setup::qor::QtPixmapIconsScope;

// What an icon draws into a square of `side` pixels at a device pixel ratio, through QIcon's own
// paths: a pixmap asked for, and a paint into a painter.
QImage Drawn(const QIcon& icon, int side, qreal ratio)
{
    QImage painted(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
    painted.setDevicePixelRatio(ratio);
    painted.fill(Qt::transparent);
    QPainter painter(&painted);
    icon.paint(&painter, QRect(0, 0, side, side));
    return painted;
}

struct IconCase {
    const char* name;
    std::function<QIcon()> make;
};

// A deferred icon makes its icon only when it is drawn, and from then on answers as that icon
// does, at every size and device pixel ratio the main window's toolbars, menus and trees ask.
TEST(DeferredIcons, DrawNothingUntilUsedThenExactlyAsTheIconItDefers)
{
    const IconCase cases[] = {
        {"a style's standard icon, made of images of several sizes",
         [] { return QApplication::style()->standardIcon(QStyle::SP_ArrowBack); }},
        {"a bundled SVG icon", [] { return QIcon(QStringLiteral(":/icons/open.svg")); }},
        {"the program's own icon", [] { return jov::setup::qor::ProgramIcon(); }},
    };
    qortest::QtApplicationEnvironment::Application();
    jov::setup::qor::InitAppResources();
    for (const IconCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QIcon direct = c.make();
        int made = 0;
        const QIcon deferred = DeferredIcon([&made, &c] {
            ++made;
            return c.make();
        });
        const QIcon copy = deferred;  // shares the one icon made
        EXPECT_FALSE(deferred.isNull());
        EXPECT_EQ(made, 0);

        for (const int side : {16, 24, 32}) {
            for (const qreal ratio : {1.0, 2.0}) {
                SCOPED_TRACE(side);
                SCOPED_TRACE(ratio);
                EXPECT_EQ(Drawn(copy, side, ratio), Drawn(direct, side, ratio));
                const QPixmap ours = deferred.pixmap(QSize(side, side), ratio);
                const QPixmap theirs = direct.pixmap(QSize(side, side), ratio);
                EXPECT_EQ(ours.size(), theirs.size());
                EXPECT_EQ(ours.devicePixelRatio(), theirs.devicePixelRatio());
                EXPECT_EQ(ours.toImage(), theirs.toImage());
                EXPECT_EQ(deferred.actualSize(QSize(side, side)), direct.actualSize(QSize(side, side)));
                EXPECT_EQ(deferred.pixmap(QSize(side, side), ratio, QIcon::Disabled).toImage(),
                          direct.pixmap(QSize(side, side), ratio, QIcon::Disabled).toImage());
            }
        }
        EXPECT_EQ(deferred.availableSizes(), direct.availableSizes());
        EXPECT_EQ(deferred.isNull(), direct.isNull());
        EXPECT_EQ(made, 1);
    }
}

// A PNG file of one colour with a mark in its corner, so that scaling and the disabled look show.
QString WritePng(const QDir& folder, const QString& name, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    for (int i = 0; i < std::min(size.width(), size.height()) / 2; ++i) {
        image.setPixelColor(i, i, Qt::white);
    }
    const QString path = folder.filePath(name);
    image.save(path, "PNG");
    return path;
}

// Everything a widget asks an icon, asked of ours and of Qt's own icon of the same files.
void ExpectAnswersAsQtsIcon(const QIcon& ours, const QIcon& qts)
{
    EXPECT_EQ(ours.isNull(), qts.isNull());
    for (const QIcon::State state : {QIcon::Off, QIcon::On}) {
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
            SCOPED_TRACE(int(mode) * 10 + int(state));
            EXPECT_EQ(ours.availableSizes(mode, state), qts.availableSizes(mode, state));
            for (const int side : {8, 16, 20, 24, 32, 48, 64, 128, 200}) {
                SCOPED_TRACE(side);
                EXPECT_EQ(ours.actualSize(QSize(side, side), mode, state),
                          qts.actualSize(QSize(side, side), mode, state));
                for (const qreal ratio : {1.0, 2.0}) {
                    SCOPED_TRACE(ratio);
                    const QPixmap mine = ours.pixmap(QSize(side, side), ratio, mode, state);
                    const QPixmap theirs = qts.pixmap(QSize(side, side), ratio, mode, state);
                    EXPECT_EQ(mine.size(), theirs.size());
                    EXPECT_EQ(mine.devicePixelRatio(), theirs.devicePixelRatio());
                    EXPECT_EQ(mine.toImage(), theirs.toImage());
                }
            }
        }
    }
    for (const int side : {16, 22, 24, 32, 40}) {
        for (const qreal ratio : {1.0, 2.0}) {
            SCOPED_TRACE(side);
            SCOPED_TRACE(ratio);
            EXPECT_EQ(Drawn(ours, side, ratio), Drawn(qts, side, ratio));
        }
    }
}

// The program's bundled SVG icons answer everything a widget asks exactly as Qt's SVG icon of the
// same file, though each file is parsed only when a size of it is first drawn: every bundled icon
// (the program's own among them), and a name no file has.
TEST(BundledIcons, AnswerAsQtsSvgIconOfTheSameFile)
{
    qortest::QtApplicationEnvironment::Application();
    jov::setup::qor::InitAppResources();
    QStringList names;
    for (const QString& file : QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("*.svg")})) {
        names.append(file.chopped(4));
    }
    ASSERT_TRUE(names.contains(QStringLiteral("qor")));
    names.append(QStringLiteral("no-such-icon"));
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QIcon ours = name == QStringLiteral("qor") ? jov::setup::qor::ProgramIcon()
                                                         : jov::setup::qor::BundledIcon(qPrintable(name));
        ExpectAnswersAsQtsIcon(ours, QIcon(QStringLiteral(":/icons/%1.svg").arg(name)));
    }
}

// PNG icons decode only the file drawn, yet answer every question as Qt's own icon of the same
// files: the style's icons of three sizes, of two states, and icons whose files are missing, of no
// image format, of another size than they say, or given without a size.
TEST(OnDemandPixmapIcons, AnswerAsQtsOwnIconOfTheSameFiles)
{
    qortest::QtApplicationEnvironment::Application();
    jov::setup::qor::InstallOnDemandPixmapIcons();
    QTemporaryDir scratch;
    const QDir folder(scratch.path());
    const QString small = WritePng(folder, QStringLiteral("small.png"), QSize(16, 16), Qt::darkBlue);
    const QString middle = WritePng(folder, QStringLiteral("middle.png"), QSize(32, 32), Qt::darkGreen);
    const QString large = WritePng(folder, QStringLiteral("large.png"), QSize(128, 128), Qt::darkRed);
    const QString grey = WritePng(folder, QStringLiteral("grey.png"), QSize(16, 16), Qt::gray);
    const QString wide = WritePng(folder, QStringLiteral("wide.png"), QSize(48, 24), Qt::darkCyan);
    const QString missing = folder.filePath(QStringLiteral("missing.png"));
    QFile text(folder.filePath(QStringLiteral("text.png")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no image");
    text.close();
    const QString notAnImage = text.fileName();
    QFile whole(large);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile cut(folder.filePath(QStringLiteral("damaged.png")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(whole.read(60));  // the signature and header of a PNG file, and no image
    cut.close();
    const QString damaged = cut.fileName();

    const IconCase cases[] = {
        {"the style's icon of three sizes", [] { return QApplication::style()->standardIcon(QStyle::SP_ArrowBack); }},
        {"the style's icon of two states", [] { return QApplication::style()->standardIcon(QStyle::SP_DirIcon); }},
        {"the style's title bar button",
         [] { return QApplication::style()->standardIcon(QStyle::SP_TitleBarCloseButton); }},
        {"the style's toolbar extension, files without sizes",
         [] { return QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton); }},
        {"the style's icon whose files are narrower than it says",
         [] { return QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton); }},
        {"files of three sizes, largest first",
         [&] {
             QIcon icon;
             icon.addFile(large, QSize(128, 128));
             icon.addFile(small, QSize(16, 16));
             icon.addFile(middle, QSize(32, 32));
             return icon;
         }},
        {"a file that is not square",
         [&] {
             QIcon icon;
             icon.addFile(wide, QSize(48, 24));
             icon.addFile(small, QSize(16, 16));
             return icon;
         }},
        {"a file without a size", [&] { return QIcon(middle); }},
        {"a missing file beside others",
         [&] {
             QIcon icon;
             icon.addFile(small, QSize(16, 16));
             icon.addFile(missing, QSize(64, 64));
             icon.addFile(large, QSize(128, 128));
             return icon;
         }},
        {"a file of no image format beside another",
         [&] {
             QIcon icon;
             icon.addFile(notAnImage, QSize(24, 24));
             icon.addFile(middle, QSize(32, 32));
             return icon;
         }},
        {"only files that are no images",
         [&] {
             QIcon icon;
             icon.addFile(missing, QSize(16, 16));
             icon.addFile(notAnImage, QSize(32, 32));
             return icon;
         }},
        {"a damaged file beside another",
         [&] {
             QIcon icon;
             icon.addFile(small, QSize(16, 16));
             icon.addFile(damaged, QSize(32, 32));
             return icon;
         }},
        {"a damaged file without a size", [&] { return QIcon(damaged); }},
        {"a file of another size than it says",
         [&] {
             QIcon icon;
             icon.addFile(small, QSize(16, 16));
             icon.addFile(middle, QSize(64, 64));
             return icon;
         }},
        {"files of one size in two modes",
         [&] {
             QIcon icon;
             icon.addFile(small, QSize(16, 16));
             icon.addFile(grey, QSize(16, 16), QIcon::Disabled);
             return icon;
         }},
    };
    for (const IconCase& c : cases) {
        SCOPED_TRACE(c.name);
        QIcon qts;
        {
            QtPixmapIconsScope qt;
            qts = c.make();
        }
        ExpectAnswersAsQtsIcon(c.make(), qts);
        // Asked the other way round: sizes and null-ness before any pixmap.
        const QIcon ours = c.make();
        {
            QtPixmapIconsScope qt;
            qts = c.make();
        }
        EXPECT_EQ(ours.isNull(), qts.isNull());
        EXPECT_EQ(ours.actualSize(QSize(20, 20)), qts.actualSize(QSize(20, 20)));
        EXPECT_EQ(ours.availableSizes(), qts.availableSizes());
        // Streamed, it reads back as Qt's icon of the same images.
        QByteArray streamed;
        QByteArray qtStreamed;
        QDataStream ourStream(&streamed, QIODevice::WriteOnly);
        ourStream << ours;
        QDataStream qtStream(&qtStreamed, QIODevice::WriteOnly);
        qtStream << qts;
        EXPECT_EQ(streamed, qtStreamed);
    }
}

// An icon reads a file only when it is drawn at that file's size: one made before its files exist
// draws them, and the files of sizes never drawn are never read.
TEST(OnDemandPixmapIcons, ReadOnlyTheFileOfTheSizeDrawnWhenItIsDrawn)
{
    qortest::QtApplicationEnvironment::Application();
    jov::setup::qor::InstallOnDemandPixmapIcons();
    QTemporaryDir scratch;
    const QDir folder(scratch.path());
    const QString small = folder.filePath(QStringLiteral("small.png"));
    const QString large = folder.filePath(QStringLiteral("large.png"));
    QIcon ours;
    ours.addFile(small, QSize(16, 16));
    ours.addFile(large, QSize(128, 128));

    WritePng(folder, QStringLiteral("small.png"), QSize(16, 16), Qt::darkBlue);
    WritePng(folder, QStringLiteral("large.png"), QSize(128, 128), Qt::darkRed);
    QIcon qts;
    {
        QtPixmapIconsScope qt;
        qts.addFile(small, QSize(16, 16));
        qts.addFile(large, QSize(128, 128));
    }
    ASSERT_TRUE(QFile::remove(large));
    EXPECT_EQ(Drawn(ours, 16, 1.0), Drawn(qts, 16, 1.0));
    EXPECT_EQ(ours.pixmap(QSize(12, 12)).toImage(), qts.pixmap(QSize(12, 12)).toImage());
    EXPECT_EQ(ours.pixmap(QSize(16, 16), QIcon::Disabled).toImage(),
              qts.pixmap(QSize(16, 16), QIcon::Disabled).toImage());
}

// A desktop icon theme in a scratch folder, in force while it lives: its icons of the names
// given are red squares, so that a picture taken from it shows.
class ScratchIconTheme {
public:
    explicit ScratchIconTheme(const QStringList& names)
        : searchPaths_(QIcon::themeSearchPaths()), themeName_(QIcon::themeName())
    {
        const QDir root(folder_.path());
        root.mkpath(QStringLiteral("scratch/16x16/apps"));
        QFile index(root.filePath(QStringLiteral("scratch/index.theme")));
        index.open(QIODevice::WriteOnly);
        index.write("[Icon Theme]\nName=scratch\nDirectories=16x16/apps\n\n[16x16/apps]\nSize=16\nType=Fixed\n");
        index.close();
        const QDir icons(root.filePath(QStringLiteral("scratch/16x16/apps")));
        for (const QString& name : names) {
            WritePng(icons, name + QStringLiteral(".png"), QSize(16, 16), Qt::red);
        }
        QIcon::setThemeSearchPaths({folder_.path()});
        QIcon::setThemeName(QStringLiteral("scratch"));
    }
    ~ScratchIconTheme()
    {
        QIcon::setThemeName(themeName_);
        QIcon::setThemeSearchPaths(searchPaths_);
    }

private:
    QTemporaryDir folder_;
    QStringList searchPaths_;
    QString themeName_;
};

QImage Picture(const QIcon& icon)
{
    return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The main window's standard icons are the style's own pictures even where the desktop theme
// has one of that name (its first look-up reads the theme's whole index); the menus' theme icons
// are looked up when their menu first opens, and an action the theme has no icon for keeps none.
TEST(IconsWithoutTheThemeAtStart, StandardIconsAreTheStylesOwnAndMenuIconsComeWhenTheMenuOpens)
{
    qortest::QtApplicationEnvironment::Application();
    QStyle* style = QApplication::style();
    const QImage folder = Picture(style->standardIcon(QStyle::SP_DirIcon));
    const QImage information = Picture(style->standardIcon(QStyle::SP_MessageBoxInformation));

    const ScratchIconTheme theme(
        {QStringLiteral("folder"), QStringLiteral("dialog-information"), QStringLiteral("application-exit")});
    const QImage red = Picture(QIcon::fromTheme(QStringLiteral("folder")));
    ASSERT_EQ(red.pixelColor(8, 8), QColor(Qt::red));
    // The style itself now draws the theme's picture: what StandardIcon must not do.
    ASSERT_EQ(Picture(style->standardIcon(QStyle::SP_DirIcon)), red);
    EXPECT_EQ(Picture(jov::setup::qor::StandardIcon(QStyle::SP_DirIcon)), folder);
    EXPECT_EQ(Picture(jov::setup::qor::StandardIcon(QStyle::SP_MessageBoxInformation)), information);
    EXPECT_TRUE(QGuiApplication::desktopSettingsAware());

    QMenu menu;
    QAction* exit = menu.addAction(QStringLiteral("Exit"));
    QAction* about = menu.addAction(QStringLiteral("About"));
    jov::setup::qor::SetThemeIconWhenOpened(menu, *exit, "application-exit");
    jov::setup::qor::SetThemeIconWhenOpened(menu, *about, "help-about");
    EXPECT_TRUE(exit->icon().isNull());
    menu.popup(QPoint(0, 0));
    menu.close();
    EXPECT_EQ(Picture(exit->icon()), red);
    EXPECT_TRUE(about->icon().isNull());
    // Set once: an icon given afterwards stays when the menu opens again.
    exit->setIcon(QIcon());
    menu.popup(QPoint(0, 0));
    menu.close();
    EXPECT_TRUE(exit->icon().isNull());
}

}  // namespace
