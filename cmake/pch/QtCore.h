// The Qt Core headers the program's libraries share (precompiled; see QorBuildSpeed.cmake).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTimer>
