#pragma once

namespace jov::setup::qor {

// From this call on, an icon made of PNG files (the style's standard icons are: each names its
// image in three sizes, the largest 128 pixels) decodes only the file of the size it is drawn at,
// when it is first drawn, instead of every file when it is made. It draws, sizes and answers
// exactly as Qt's own icon of the same files. Call once the application object exists.
void InstallOnDemandPixmapIcons();

// While one lives, on this thread, PNG icons are made by Qt's own engine, which decodes every file
// at once: the on-demand icons make their pixmaps through it, and tests compare with it.
class QtPixmapIconsScope {
public:
    QtPixmapIconsScope();
    ~QtPixmapIconsScope();
    QtPixmapIconsScope(const QtPixmapIconsScope&) = delete;
    QtPixmapIconsScope& operator=(const QtPixmapIconsScope&) = delete;

private:
    bool previous_;
};

}  // namespace jov::setup::qor
