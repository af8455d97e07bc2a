#include "app/AppIcons.h"
#include "framework/QtTestEnvironment.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include <functional>

namespace {

using jov::setup::qor::DeferredIcon;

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

}  // namespace
