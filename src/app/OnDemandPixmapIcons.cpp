// Compiled apart from the library's other sources (see CMakeLists.txt): the icon engine plug-in
// below is a static plug-in, which its moc code knows only when QT_STATICPLUGIN is defined before
// the first Qt header.
#include "app/OnDemandPixmapIcons.h"

#include <QApplication>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QIconEngine>
#include <QIconEnginePlugin>
#include <QImageReader>
#include <QPainter>
#include <QPaintDevice>

#include <memory>
#include <optional>
#include <utility>

namespace jov::setup::qor {

namespace {

thread_local bool qtEnginesOnly = false;

int Area(const QSize& size)
{
    return size.width() * size.height();
}

// Whether `candidate` is the high-resolution companion ("name@2x.png" .. "name@9x.png") that
// QIcon::addFile adds after `base` on a high-resolution screen, where that file exists.
bool IsResolutionCompanion(const QString& base, const QString& candidate)
{
    qsizetype dot = base.lastIndexOf(u'.');
    if (dot == -1) {
        dot = base.size();
    } else if (dot >= 2 && base[dot - 1] == u'9' && base[dot - 2] == u'.') {
        dot -= 2;  // a nine-patch image, "name.9.png"
    }
    if (candidate.size() != base.size() + 3 || !candidate.startsWith(base.left(dot)) ||
        candidate.mid(dot + 3) != base.mid(dot)) {
        return false;
    }
    return candidate[dot] == u'@' && candidate[dot + 1] >= u'2' && candidate[dot + 1] <= u'9' &&
           candidate[dot + 2] == u'x';
}

// The order in which Qt's engine looks for a file of another mode or state when the icon has none
// of the one asked for.
QList<std::pair<QIcon::Mode, QIcon::State>> LookupOrder(QIcon::Mode mode, QIcon::State state)
{
    const QIcon::State other = state == QIcon::On ? QIcon::Off : QIcon::On;
    if (mode == QIcon::Disabled || mode == QIcon::Selected) {
        const QIcon::Mode opposite = mode == QIcon::Disabled ? QIcon::Selected : QIcon::Disabled;
        return {{mode, state},          {QIcon::Normal, state}, {QIcon::Active, state}, {mode, other},
                {QIcon::Normal, other}, {QIcon::Active, other}, {opposite, state},      {opposite, other}};
    }
    const QIcon::Mode opposite = mode == QIcon::Normal ? QIcon::Active : QIcon::Normal;
    return {{mode, state},
            {opposite, state},
            {mode, other},
            {opposite, other},
            {QIcon::Disabled, state},
            {QIcon::Selected, state},
            {QIcon::Disabled, other},
            {QIcon::Selected, other}};
}

// An icon of PNG files that decodes a file only when a pixmap of it is drawn. It makes Qt's own
// choice of file (by mode and state in Qt's order, then the smallest at least as large as asked,
// else the largest, a later file winning a tie, sizes as given until the file is read) and puts
// that file's image alone into one of Qt's icons, which scales it and makes its disabled and
// selected looks as it always does. An icon of high-resolution companion files, or of a file that
// does not read, becomes Qt's icon of all its files, so that it answers as it always did.
class OnDemandPixmapIconEngine : public QIconEngine {
public:
    OnDemandPixmapIconEngine() = default;
    OnDemandPixmapIconEngine(const OnDemandPixmapIconEngine&) = default;

    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        if (fileName.isEmpty()) {
            return;
        }
        // A relative name is taken from the current folder now, as Qt's engine does.
        const QString file = fileName.startsWith(u':') ? fileName : QFileInfo(fileName).absoluteFilePath();
        entries_.append(Entry{file, size, size, QSize(), mode, state});
        if (whole_) {
            AddToWhole(entries_.size() - 1);
        }
    }

    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        Whole().addPixmap(pixmap, mode, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        if (OnDemand()) {
            const std::optional<qsizetype> chosen = Chosen(size, mode, state);
            if (!chosen) {
                return whole_ ? Whole().pixmap(size, 1.0, mode, state) : QPixmap();
            }
            // Qt's engine takes a file's own size once it draws it.
            Entry& entry = entries_[*chosen];
            entry.size = entry.read;
            return entry.single.pixmap(size, 1.0, mode, state);
        }
        return Whole().pixmap(size, 1.0, mode, state);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // As Qt's engine paints: the pixmap for the device's pixels, drawn into the rectangle.
        const QPaintDevice* device = painter->device();
        const qreal ratio = device != nullptr ? device->devicePixelRatio() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        if (OnDemand()) {
            // The size the file is known by, without reading it, as Qt's engine answers.
            const std::optional<qsizetype> chosen = Chosen(size, mode, state);
            if (!chosen) {
                return whole_ ? actualSize(size, mode, state) : QSize();
            }
            QSize actual = entries_[*chosen].size;
            if (actual.width() > size.width() || actual.height() > size.height()) {
                actual.scale(size, Qt::KeepAspectRatio);
            }
            return actual;
        }
        // QIcon asks its engine directly at a device pixel ratio of 1; at another, Qt's engine
        // answers a pixmap request with a pixmap of its actual size.
        if (!(qApp->devicePixelRatio() > 1.0)) {
            return Whole().actualSize(size, mode, state);
        }
        const QPixmap drawn = Whole().pixmap(size, 1.0, mode, state);
        return drawn.isNull() ? QSize() : drawn.size();
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        if (OnDemand()) {
            QList<QSize> sizes;
            for (Entry& entry : entries_) {
                if (Readable(entry) && entry.mode == mode && entry.state == state && !entry.size.isEmpty()) {
                    sizes.append(entry.size);
                }
            }
            if (OnDemand()) {
                return sizes;
            }
        }
        return Whole().availableSizes(mode, state);
    }

    // As Qt's engine: an icon given files is not null, even when none of them reads (only an
    // engine still empty is, which QIcon asks before it gives it its first file).
    bool isNull() override { return whole_ ? whole_->isNull() : entries_.isEmpty(); }

    // Streamed as Qt's pixmap icon is, so that reading it back gives Qt's icon of the same images.
    QString key() const override { return QStringLiteral("QPixmapIconEngine"); }
    bool write(QDataStream& out) const override
    {
        QByteArray bytes;
        {
            QDataStream whole(&bytes, QIODevice::WriteOnly);
            whole.setVersion(out.version());
            whole << const_cast<OnDemandPixmapIconEngine*>(this)->Whole();
        }
        QDataStream read(bytes);
        read.setVersion(out.version());
        QString engineKey;
        read >> engineKey;  // written already by the stream operator that called this
        const qint64 at = read.device()->pos();
        return out.writeRawData(bytes.constData() + at, int(bytes.size() - at)) == bytes.size() - at;
    }

    QIconEngine* clone() const override { return new OnDemandPixmapIconEngine(*this); }

private:
    struct Entry {
        QString file;
        QSize given;
        // The size Qt's engine knows it by: the size given until the file is drawn, then its own.
        QSize size;
        QSize read;  // the image's own size, once read
        QIcon::Mode mode;
        QIcon::State state;
        // Whether Qt's engine keeps the file (only a file of a known image format); unknown
        // until asked.
        std::optional<bool> readable = std::nullopt;
        // Qt's icon of the file's image alone, once it is read.
        QIcon single = QIcon();
    };

    // Whether the file is one Qt's engine keeps, found by reading it (one reader of the file is
    // the cost that counts, not its decoding): a file that reads; not one of a given size that is
    // no image at all. A file that is an image but does not read makes the icon Qt's whole icon
    // from now on. A file given without a size takes its image's size at once, as Qt's engine
    // reads it when it is added.
    bool Readable(Entry& entry)
    {
        if (!entry.readable) {
            QImageReader reader(entry.file);
            const QImage image = reader.read();
            if (!image.isNull()) {
                entry.readable = true;
                entry.read = image.size();
                if (!entry.given.isValid()) {
                    entry.size = entry.read;
                }
                entry.single.addPixmap(QPixmap::fromImage(image), entry.mode, entry.state);
            } else if (entry.given.isValid() && QImageReader(entry.file).format().isEmpty()) {
                entry.readable = false;  // no image at all: Qt's engine leaves it out
            } else {
                entry.readable = false;
                Whole();
            }
        }
        return *entry.readable;
    }

    // Whether the icon still answers file by file.
    bool OnDemand() const
    {
        if (whole_) {
            return false;
        }
        for (qsizetype i = 1; i < entries_.size(); ++i) {
            if (IsResolutionCompanion(entries_[i - 1].file, entries_[i].file)) {
                return false;
            }
        }
        return true;
    }

    // The file Qt's engine draws at `size` in that mode and state; none when it keeps none, or
    // when a file turned out not to read (then the icon is Qt's whole icon from now on).
    std::optional<qsizetype> Chosen(const QSize& size, QIcon::Mode mode, QIcon::State state)
    {
        for (const auto& [lookMode, lookState] : LookupOrder(mode, state)) {
            while (true) {
                std::optional<qsizetype> best;
                for (qsizetype i = 0; i < entries_.size(); ++i) {
                    const Entry& entry = entries_[i];
                    if (entry.mode != lookMode || entry.state != lookState || entry.readable == false) {
                        continue;
                    }
                    if (!entry.size.isValid() && !Readable(entries_[i])) {
                        if (whole_) {
                            return std::nullopt;
                        }
                        continue;
                    }
                    if (!best || Replaces(entries_[i].size, entries_[*best].size, size)) {
                        best = i;
                    }
                }
                if (!best) {
                    break;  // none of this mode and state: the next in Qt's order
                }
                const bool readable = Readable(entries_[*best]);
                if (whole_) {
                    return std::nullopt;
                }
                if (readable) {
                    return best;
                }
            }
        }
        return std::nullopt;
    }

    // Whether Qt's engine takes a later file of size `later` over the best so far, for `wanted`.
    static bool Replaces(const QSize& later, const QSize& best, const QSize& wanted)
    {
        const int a = Area(later);
        const int b = Area(best);
        return std::min(a, b) >= Area(wanted) ? a <= b : a >= b;
    }

    // Qt's icon of every file, made by replaying what was added, as QIcon::addFile added it.
    QIcon& Whole()
    {
        if (!whole_) {
            whole_.emplace();
            for (qsizetype i = 0; i < entries_.size(); ++i) {
                AddToWhole(i);
            }
        }
        return *whole_;
    }

    void AddToWhole(qsizetype i)
    {
        // QIcon::addFile adds a file's high-resolution companion itself.
        const Entry& entry = entries_[i];
        if (i > 0 && IsResolutionCompanion(entries_[i - 1].file, entry.file) && entries_[i - 1].given == entry.given &&
            entries_[i - 1].mode == entry.mode && entries_[i - 1].state == entry.state) {
            return;
        }
        QtPixmapIconsScope qt;
        whole_->addFile(entry.file, entry.given, entry.mode, entry.state);
    }

    QList<Entry> entries_;
    std::optional<QIcon> whole_;
};

}  // namespace

// The plug-in QIcon asks for an engine when it is given its first PNG file.
class OnDemandPixmapIconPlugin : public QIconEnginePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QIconEngineFactoryInterface_iid FILE "OnDemandPixmapIcons.json")
public:
    QIconEngine* create(const QString& /*fileName*/) override
    {
        // No engine: QIcon makes its own.
        return qtEnginesOnly ? nullptr : new OnDemandPixmapIconEngine;
    }
};

QtPixmapIconsScope::QtPixmapIconsScope() : previous_(qtEnginesOnly)
{
    qtEnginesOnly = true;
}

QtPixmapIconsScope::~QtPixmapIconsScope()
{
    qtEnginesOnly = previous_;
}

}  // namespace jov::setup::qor

#include "OnDemandPixmapIcons.moc"

void jov::setup::qor::InstallOnDemandPixmapIcons()
{
    static const bool installed = [] {
        qRegisterStaticPluginFunction(qt_static_plugin_OnDemandPixmapIconPlugin());
        return true;
    }();
    (void)installed;
}
